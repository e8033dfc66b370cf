// Extraction stream that reverses the bytes of every value taken from its target.
// The target is borrowed; one thread at a time.
#pragma once

#include "streams/instream_decorator.h"
#include "streams/strova_export.h"

class STROVA64_API swap_instream : public instream_decorator
{
  public:
    swap_instream() = default;
    swap_instream(const swap_instream&) = default;
    swap_instream& operator=(const swap_instream&) = default;
    ~swap_instream() override;

    swap_instream& operator>>(bool& value) override;
    swap_instream& operator>>(unsigned int& value) override;
    swap_instream& operator>>(char& value) override;
    swap_instream& operator>>(short& value) override;
    swap_instream& operator>>(int& value) override;
    swap_instream& operator>>(double& value) override;
    swap_instream& operator>>(float& value) override;
    swap_instream& operator>>(long& value) override;
    swap_instream& operator>>(unsigned long& value) override;
    swap_instream& operator>>(unsigned short& value) override;
    swap_instream& operator>>(unsigned char& value) override;
};
