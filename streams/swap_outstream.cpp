/*
 * Each insertion verifies that a target is attached, then hands it the byte-reversed copy of the
 * value. Codes thrown by the target reach the caller, and each operator returns this stream so
 * that a chain keeps reversing.
 */
#include "streams/swap_outstream.h"

#include "streams/byte_swap.h"

using strova_detail::reversed;

swap_outstream::~swap_outstream() = default;

swap_outstream& swap_outstream::operator<<(bool value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(unsigned int value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(char value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(short value)
{
    verify();
    // The type of reversed's result selects the target's slot, so it must stay short: 0x1234 goes
    // out as 0x3412 in two bytes, while an int would take the int slot.
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(int value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(double value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(float value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(unsigned long value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(long value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(unsigned short value)
{
    verify();
    target() << reversed(value);
    return *this;
}

swap_outstream& swap_outstream::operator<<(unsigned char value)
{
    verify();
    // A single byte is its own reversal; the slot exists so that bytes pass the same target check
    // and chain as wider values.
    target() << reversed(value);
    return *this;
}
