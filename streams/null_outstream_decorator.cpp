/*
 * Forwards each insertion to the same-typed slot of the target. verify must come before target(),
 * because target() dereferences the pointer unchecked; verify throws err_no_stream while none is
 * attached, so nothing is written. The target's own return value is dropped and the decorator is
 * returned, so later links of a chain pass the check too.
 */
#include "streams/null_outstream_decorator.h"

null_outstream_decorator::~null_outstream_decorator() = default;

null_outstream_decorator& null_outstream_decorator::operator<<(bool value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(unsigned int value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(char value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(short value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(int value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(double value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(float value)
{
    verify();
    target() << value;
    return *this;
}

// The value goes down at full width and a stipple_outbuf target narrows it: with a 64-bit unsigned
// long, 0x100000005 is written as 5.
null_outstream_decorator& null_outstream_decorator::operator<<(unsigned long value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(long value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(unsigned short value)
{
    verify();
    target() << value;
    return *this;
}

null_outstream_decorator& null_outstream_decorator::operator<<(unsigned char value)
{
    verify();
    target() << value;
    return *this;
}
