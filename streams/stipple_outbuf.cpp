/*
 * Writes typed values by handing their bytes to a private segment buffer, which copies them into
 * memory the caller listed with add. Room is checked before anything is copied, so a value is
 * written whole or not at all. Copies of a stream share that memory but keep separate positions,
 * so writing through both overwrites the same bytes.
 */
#include "streams/stipple_outbuf.h"

#include <cstdint>

#include "streams/stipple_buffer.h"

stipple_outbuf::stipple_outbuf() : buffer_(std::make_unique<nonconst_stipple_buffer>()) {}

stipple_outbuf::stipple_outbuf(const stipple_outbuf& other)
    : buffer_(std::make_unique<nonconst_stipple_buffer>(*other.buffer_))
{
}

stipple_outbuf& stipple_outbuf::operator=(const stipple_outbuf& other)
{
    if (this != &other)
        *buffer_ = *other.buffer_;
    return *this;
}

// Defaulted here, where nonconst_stipple_buffer is complete, because unique_ptr has to delete it.
stipple_outbuf::~stipple_outbuf() = default;

void stipple_outbuf::add(unsigned char* p, unsigned long n)
{
    buffer_->add(p, n);
}

void stipple_outbuf::clear()
{
    buffer_->clear();
}

unsigned long stipple_outbuf::get_size() const
{
    return buffer_->state().size();
}

unsigned long stipple_outbuf::remainder() const
{
    return buffer_->state().remainder();
}

stipple_outbuf::operator stipple_buffer_state() const
{
    return buffer_->state();
}

stipple_outbuf& stipple_outbuf::operator=(const stipple_buffer_state& s)
{
    buffer_->restore(s);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(bool value)
{
    // Stored through a byte because the size and pattern of a native bool are up to the
    // implementation.
    const unsigned char byte = value ? 1 : 0;
    buffer_->write<1>(&byte);
    return *this;
}

// The long slots carry the low 32 bits whatever the native width.
stipple_outbuf& stipple_outbuf::operator<<(long value)
{
    // With a 64-bit long, -1 is stored as FF FF FF FF and 0x100000005 as 5.
    const auto put = static_cast<std::int32_t>(value);
    buffer_->write<sizeof put>(&put);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(unsigned long value)
{
    const auto put = static_cast<std::uint32_t>(value);
    buffer_->write<sizeof put>(&put);
    return *this;
}

void stipple_outbuf::skip(unsigned long n)
{
    buffer_->skip(n);
}

stipple_outbuf& stipple_outbuf::operator<<(unsigned int value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(char value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(short value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

// With 3 bytes left, a four-byte int throws and those 3 bytes stay as they were.
stipple_outbuf& stipple_outbuf::operator<<(int value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

// The bytes are copied one run at a time, so a double may land on any address or across segments.
stipple_outbuf& stipple_outbuf::operator<<(double value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(float value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(unsigned short value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}

stipple_outbuf& stipple_outbuf::operator<<(unsigned char value)
{
    buffer_->write<sizeof value>(&value);
    return *this;
}
