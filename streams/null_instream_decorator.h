// Extraction stream that passes every value on from its target unchanged.
// The target is borrowed; one thread at a time.
#pragma once

#include "streams/instream_decorator.h"
#include "streams/strova_export.h"

class STROVA64_API null_instream_decorator : public instream_decorator
{
  public:
    null_instream_decorator() = default;
    // This class adds no data members, so a copy or assignment carries over just what the base
    // holds.
    null_instream_decorator(const null_instream_decorator&) = default;
    null_instream_decorator& operator=(const null_instream_decorator&) = default;
    // Defined out of line, and the first such virtual function here, so compilers that follow the
    // key-function rule emit the vtable in that one source file.
    ~null_instream_decorator() override;

    // The overrides narrow the return type to this class, so a chain keeps the decorator's own
    // type.
    null_instream_decorator& operator>>(bool& value) override;
    null_instream_decorator& operator>>(unsigned int& value) override;
    null_instream_decorator& operator>>(char& value) override;
    null_instream_decorator& operator>>(short& value) override;
    null_instream_decorator& operator>>(int& value) override;
    null_instream_decorator& operator>>(double& value) override;
    null_instream_decorator& operator>>(float& value) override;
    null_instream_decorator& operator>>(long& value) override;
    null_instream_decorator& operator>>(unsigned long& value) override;
    null_instream_decorator& operator>>(unsigned short& value) override;
    null_instream_decorator& operator>>(unsigned char& value) override;
};
