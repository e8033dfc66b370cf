/*
 * Collects inserted values as raw bytes in one growing array. The insertions all end in append,
 * which checks the new length first, then either writes behind the bytes in use or fills a larger
 * array and swaps it in. Capacity grows only to the length needed, so a full buffer reallocates
 * and copies on the next insertion. Clearing or assigning shorter content lowers only the length.
 */
#include "streams/expandable_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr unsigned long max_length = 0xFFFFFFFFul;

// Refuses before anything changes, since the length is kept in 32 bits.
std::uint32_t checked_length(unsigned long length, unsigned long added)
{
    // Comparing with the room left avoids a sum that could wrap where unsigned long has 32 bits;
    // length must not exceed max_length. From 0xFFFFFFFE, adding 1 passes and adding 2 throws.
    if (added > max_length - length)
        throw std::length_error("expandable buffer would reach 2^32 bytes");
    return static_cast<std::uint32_t>(length + added);
}

} // namespace

expandable_buffer::expandable_buffer() = default;

// grown runs on the source, because this object's own length is not yet set when data_ is
// initialised. An empty source gives a null array and capacity 0.
expandable_buffer::expandable_buffer(const expandable_buffer& other)
    : out_stream_interface(other), data_(other.grown(other.length_)), capacity_(other.length_),
      length_(other.length_)
{
}

expandable_buffer& expandable_buffer::operator=(const expandable_buffer& other)
{
    if (this == &other)
        return *this;
    if (capacity_ < other.length_) {
        // The allocation comes before any member changes, so a throw here leaves the old content
        // whole.
        data_ = other.grown(other.length_);
        capacity_ = other.length_;
    } else if (other.length_ != 0) {
        // Skipped for an empty source, whose array may be null.
        std::memcpy(data_.get(), other.data_.get(), other.length_);
    }
    length_ = other.length_;
    return *this;
}

expandable_buffer::~expandable_buffer() = default;

// Bytes past the copied part are uninitialised, so the caller must fill them before counting them
// in length_. The min keeps the copy inside the new array if n is below the length in use.
std::unique_ptr<unsigned char[]> expandable_buffer::grown(std::uint32_t n) const
{
    if (n == 0)
        return nullptr;
    auto array = std::make_unique_for_overwrite<unsigned char[]>(n);
    if (length_ != 0)
        std::memcpy(array.get(), data_.get(), std::min(length_, n));
    return array;
}

// The source may lie inside the old array (b += b), so it is copied before the
// old array goes.
void expandable_buffer::append(const void* p, unsigned long n)
{
    if (n == 0)
        return;
    const std::uint32_t needed = checked_length(length_, n);
    // With 8 of 8 bytes used, appending 4 allocates exactly 12.
    if (capacity_ < needed) {
        auto array = grown(needed);
        std::memcpy(array.get() + length_, p, n);
        data_ = std::move(array);
        capacity_ = needed;
    } else {
        std::memmove(data_.get() + length_, p, n);
    }
    length_ = needed;
}

void expandable_buffer::store(const unsigned char* p, unsigned long n)
{
    append(p, n);
}

// Bytes taken from this buffer's own array are moved, not copied over themselves.
void expandable_buffer::set_data_buf(const unsigned char* p, unsigned long n)
{
    if (n == 0)
        return;
    const std::uint32_t needed = checked_length(0, n);
    if (capacity_ < needed) {
        // Does not go through grown, since the old bytes are being replaced and need no copy.
        auto array = std::make_unique_for_overwrite<unsigned char[]>(needed);
        std::memcpy(array.get(), p, n);
        data_ = std::move(array);
        capacity_ = needed;
    } else {
        std::memmove(data_.get(), p, n);
    }
    length_ = needed;
}

const unsigned char* expandable_buffer::get_data_buf(unsigned long& n) const
{
    n = length_;
    return data_.get();
}

unsigned long expandable_buffer::get_size() const
{
    return length_;
}

void expandable_buffer::clear()
{
    length_ = 0;
}

expandable_buffer& expandable_buffer::operator+=(const expandable_buffer& other)
{
    // Pointer and length are taken before append changes anything, so adding a buffer to itself
    // doubles it once: 3 bytes become 6.
    append(other.data_.get(), other.length_);
    return *this;
}

expandable_buffer expandable_buffer::operator+(const expandable_buffer& other) const
{
    // The copy has no spare capacity, so adding a non-empty buffer allocates a second time.
    expandable_buffer sum(*this);
    sum += other;
    return sum;
}

expandable_buffer& expandable_buffer::operator<<(bool value)
{
    // Stores exactly one byte, 0 or 1, whatever the size of bool.
    const unsigned char byte = value ? 1 : 0;
    append(&byte, 1);
    return *this;
}

// The long slots carry the low 32 bits whatever the native width.
expandable_buffer& expandable_buffer::operator<<(unsigned long value)
{
    // Where long has 64 bits, 0x100000005 is stored as 5.
    const auto put = static_cast<std::uint32_t>(value);
    append(&put, sizeof put);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(long value)
{
    const auto put = static_cast<std::int32_t>(value);
    append(&put, sizeof put);
    return *this;
}

void expandable_buffer::skip(unsigned long n)
{
    // The result is dropped; the call is there to throw before the first zero is written when the
    // whole run would not fit.
    checked_length(length_, n);
    // The remainder goes first as single bytes, then the rest as four-byte longs: n = 10 gives 2
    // bytes and 2 longs.
    for (unsigned long i = 0; i < n % 4; ++i)
        *this << static_cast<unsigned char>(0);
    for (unsigned long i = 0; i < n / 4; ++i)
        *this << 0L;
}

expandable_buffer& expandable_buffer::operator<<(unsigned int value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(char value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(short value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(int value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(double value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(float value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(unsigned short value)
{
    append(&value, sizeof value);
    return *this;
}

expandable_buffer& expandable_buffer::operator<<(unsigned char value)
{
    append(&value, sizeof value);
    return *this;
}
