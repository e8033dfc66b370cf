// Insertion side of the serialisation interfaces: one operation per scalar type.
// long and unsigned long always put exactly four bytes (the low 32 bits) into the
// stream. The unsigned long slot comes before the long slot here, the reverse of
// the extraction side. A stream is used by one thread at a time.
#pragma once

#include "streams/strova_export.h"

class STROVA64_API out_stream_interface
{
  public:
    out_stream_interface() = default;
    out_stream_interface(const out_stream_interface&) = default;
    out_stream_interface& operator=(const out_stream_interface&) = default;
    virtual ~out_stream_interface();

    virtual out_stream_interface& operator<<(bool value) = 0;
    virtual out_stream_interface& operator<<(unsigned int value) = 0;
    virtual out_stream_interface& operator<<(char value) = 0;
    virtual out_stream_interface& operator<<(short value) = 0;
    virtual out_stream_interface& operator<<(int value) = 0;
    virtual out_stream_interface& operator<<(double value) = 0;
    virtual out_stream_interface& operator<<(float value) = 0;
    virtual out_stream_interface& operator<<(unsigned long value) = 0;
    virtual out_stream_interface& operator<<(long value) = 0;
    virtual out_stream_interface& operator<<(unsigned short value) = 0;
    virtual out_stream_interface& operator<<(unsigned char value) = 0;
    // Passes over n bytes of the output (an appending stream appends n zero bytes).
    virtual void skip(unsigned long n) = 0;
};
