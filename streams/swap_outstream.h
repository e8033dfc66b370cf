// Insertion stream that reverses the bytes of every value before its target gets it.
// The target is borrowed; one thread at a time.
#pragma once

#include "streams/outstream_decorator.h"
#include "streams/strova_export.h"

class STROVA64_API swap_outstream : public outstream_decorator
{
  public:
    swap_outstream() = default;
    swap_outstream(const swap_outstream&) = default;
    swap_outstream& operator=(const swap_outstream&) = default;
    ~swap_outstream() override;

    swap_outstream& operator<<(bool value) override;
    swap_outstream& operator<<(unsigned int value) override;
    swap_outstream& operator<<(char value) override;
    swap_outstream& operator<<(short value) override;
    swap_outstream& operator<<(int value) override;
    swap_outstream& operator<<(double value) override;
    swap_outstream& operator<<(float value) override;
    swap_outstream& operator<<(unsigned long value) override;
    swap_outstream& operator<<(long value) override;
    swap_outstream& operator<<(unsigned short value) override;
    swap_outstream& operator<<(unsigned char value) override;
};
