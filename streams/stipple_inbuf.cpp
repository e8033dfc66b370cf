/*
 * Reads typed values by letting a private segment buffer copy their bytes into a local, which is
 * then assigned to the caller's variable. The buffer checks the remaining length before it moves
 * or copies, so a failed read leaves the position and the variable as they were. Segments are
 * listed with add before reading; a state taken by conversion can be assigned back to read the
 * same bytes again.
 */
#include "streams/stipple_inbuf.h"

#include <cstdint>

#include "streams/stipple_buffer.h"

// The class has no move operations, so moving copies and buffer_ is never null.
stipple_inbuf::stipple_inbuf() : buffer_(std::make_unique<const_stipple_buffer>()) {}

stipple_inbuf::stipple_inbuf(const stipple_inbuf& other)
    : buffer_(std::make_unique<const_stipple_buffer>(*other.buffer_))
{
}

stipple_inbuf& stipple_inbuf::operator=(const stipple_inbuf& other)
{
    if (this != &other)
        *buffer_ = *other.buffer_;
    return *this;
}

stipple_inbuf::~stipple_inbuf() = default;

void stipple_inbuf::add(const unsigned char* p, unsigned long n)
{
    buffer_->add(p, n);
}

void stipple_inbuf::clear()
{
    buffer_->clear();
}

unsigned long stipple_inbuf::get_size() const
{
    return buffer_->state().size();
}

unsigned long stipple_inbuf::remainder() const
{
    return buffer_->state().remainder();
}

stipple_inbuf::operator stipple_buffer_state() const
{
    return buffer_->state();
}

stipple_inbuf& stipple_inbuf::operator=(const stipple_buffer_state& s)
{
    buffer_->restore(s);
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(bool& value)
{
    // Read as a byte first because a native bool may not hold a pattern such as 2.
    unsigned char byte = 0;
    buffer_->read<1>(&byte);
    value = byte != 0;
    return *this;
}

// The long slots carry 32-bit values whatever the native width.
stipple_inbuf& stipple_inbuf::operator>>(long& value)
{
    std::int32_t taken = 0;
    buffer_->read<sizeof taken>(&taken);
    // Widening keeps the sign: bytes FF FF FF FF give -1 in a 64-bit long too, while the unsigned
    // slot gives 4294967295.
    value = taken;
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(unsigned long& value)
{
    std::uint32_t taken = 0;
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

void stipple_inbuf::skip(unsigned long n)
{
    buffer_->skip(n);
}

stipple_inbuf& stipple_inbuf::operator>>(unsigned int& value)
{
    unsigned int taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(char& value)
{
    char taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(short& value)
{
    short taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

// With segments of 3 and 5 bytes, a four-byte int at the start takes 3 bytes from the first and 1
// from the second, leaving index 1, offset 1 and remainder 4.
stipple_inbuf& stipple_inbuf::operator>>(int& value)
{
    int taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

// The bytes are copied, not read through a cast pointer, so a double may start at any address.
stipple_inbuf& stipple_inbuf::operator>>(double& value)
{
    double taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(float& value)
{
    float taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(unsigned short& value)
{
    unsigned short taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}

stipple_inbuf& stipple_inbuf::operator>>(unsigned char& value)
{
    unsigned char taken{};
    buffer_->read<sizeof taken>(&taken);
    value = taken;
    return *this;
}
