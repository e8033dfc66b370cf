// Insertion stream that passes every value on to its target unchanged.
// The target is borrowed; one thread at a time.
#pragma once

#include "streams/outstream_decorator.h"
#include "streams/strova_export.h"

// network_outstream uses this on big-endian hosts, where values already have wire order.
class STROVA64_API null_outstream_decorator : public outstream_decorator
{
  public:
    null_outstream_decorator() = default;
    // The one thing to copy is the base's target pointer, so a copy writes to the same target and
    // does not extend its life.
    null_outstream_decorator(const null_outstream_decorator&) = default;
    null_outstream_decorator& operator=(const null_outstream_decorator&) = default;
    // Out of line so that the vtable has one home under the key-function rule.
    ~null_outstream_decorator() override;

    // The narrowed return type keeps a chain typed as this class.
    null_outstream_decorator& operator<<(bool value) override;
    null_outstream_decorator& operator<<(unsigned int value) override;
    null_outstream_decorator& operator<<(char value) override;
    null_outstream_decorator& operator<<(short value) override;
    null_outstream_decorator& operator<<(int value) override;
    null_outstream_decorator& operator<<(double value) override;
    null_outstream_decorator& operator<<(float value) override;
    null_outstream_decorator& operator<<(unsigned long value) override;
    null_outstream_decorator& operator<<(long value) override;
    null_outstream_decorator& operator<<(unsigned short value) override;
    null_outstream_decorator& operator<<(unsigned char value) override;
};
