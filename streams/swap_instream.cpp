/*
 * Each extraction first verifies that a target is attached, then lets the target's slot for the
 * same type fill a local, and last stores the byte-reversed copy in the caller's variable. A
 * target that throws therefore leaves that variable as it was. Every operator returns this stream,
 * so later values of a chain are reversed too.
 */
#include "streams/swap_instream.h"

#include "streams/byte_swap.h"

using strova_detail::reversed;

// Defined out of line as the first non-inline virtual function, which makes this file the one that
// emits the vtable.
swap_instream::~swap_instream() = default;

swap_instream& swap_instream::operator>>(bool& value)
{
    verify();
    bool taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(unsigned int& value)
{
    verify();
    unsigned int taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(char& value)
{
    verify();
    char taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(short& value)
{
    verify();
    short taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(int& value)
{
    verify();
    int taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(double& value)
{
    verify();
    double taken{};
    target() >> taken;
    // Until it is reversed, taken is only a byte pattern, not a usable number: 1.0 arrives as
    // 000000000000F03F.
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(float& value)
{
    verify();
    float taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(long& value)
{
    verify();
    long taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(unsigned long& value)
{
    verify();
    unsigned long taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(unsigned short& value)
{
    verify();
    unsigned short taken{};
    target() >> taken;
    // A target that yields 0x3016 gives the caller 0x1630.
    value = reversed(taken);
    return *this;
}

swap_instream& swap_instream::operator>>(unsigned char& value)
{
    verify();
    unsigned char taken{};
    target() >> taken;
    value = reversed(taken);
    return *this;
}
