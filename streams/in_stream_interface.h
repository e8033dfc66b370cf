// Extraction side of the serialisation interfaces: one operation per scalar type.
// long and unsigned long always take exactly four bytes from the stream (sign- or
// zero-extended into the native type). A stream is used by one thread at a time.
#pragma once

#include "streams/strova_export.h"

class STROVA64_API in_stream_interface
{
  public:
    in_stream_interface() = default;
    in_stream_interface(const in_stream_interface&) = default;
    in_stream_interface& operator=(const in_stream_interface&) = default;
    virtual ~in_stream_interface();

    // Each extraction leaves the destination untouched when it throws.
    virtual in_stream_interface& operator>>(bool& value) = 0;
    virtual in_stream_interface& operator>>(unsigned int& value) = 0;
    virtual in_stream_interface& operator>>(char& value) = 0;
    virtual in_stream_interface& operator>>(short& value) = 0;
    virtual in_stream_interface& operator>>(int& value) = 0;
    virtual in_stream_interface& operator>>(double& value) = 0;
    virtual in_stream_interface& operator>>(float& value) = 0;
    virtual in_stream_interface& operator>>(long& value) = 0;
    virtual in_stream_interface& operator>>(unsigned long& value) = 0;
    virtual in_stream_interface& operator>>(unsigned short& value) = 0;
    virtual in_stream_interface& operator>>(unsigned char& value) = 0;
    // Passes over n bytes.
    virtual void skip(unsigned long n) = 0;
};
