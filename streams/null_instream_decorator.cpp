/*
 * Forwards each extraction to the same-typed slot of the target, after verify has run. The
 * caller's variable goes down by reference with no copy in between, so what it holds after a
 * failed read is up to the target. Returning the decorator keeps a chained extraction going
 * through it.
 */
#include "streams/null_instream_decorator.h"

null_instream_decorator::~null_instream_decorator() = default;

null_instream_decorator& null_instream_decorator::operator>>(bool& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(unsigned int& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(char& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(short& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(int& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(double& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(float& value)
{
    verify();
    target() >> value;
    return *this;
}

// The type picks the target's slot: with a stipple_inbuf as target, long takes four bytes even
// where a native long has eight.
null_instream_decorator& null_instream_decorator::operator>>(long& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(unsigned long& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(unsigned short& value)
{
    verify();
    target() >> value;
    return *this;
}

null_instream_decorator& null_instream_decorator::operator>>(unsigned char& value)
{
    verify();
    target() >> value;
    return *this;
}
