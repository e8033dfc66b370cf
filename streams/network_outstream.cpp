/*
 * Sends each inserted value through the one decorator chosen at construction, which hands it on to
 * the borrowed target. A target has to be attached, by constructor, copy or set_stream, before the
 * first insertion; on a big-endian host, inserting or skipping without one throws err_no_stream.
 * The operators return this stream and not the target, so each link of a chained insertion gets
 * the same byte-order treatment.
 */
#include "streams/network_outstream.h"

#include <bit>

#include "streams/null_outstream_decorator.h"
#include "streams/swap_outstream.h"

namespace {

// The wire is big-endian: a big-endian host passes bytes through, any other
// host reverses them.
constexpr bool host_is_big_endian()
{
    return std::endian::native == std::endian::big;
}

} // namespace

// active_ is built from pass_ and swap_, so it must stay declared after them in the class.
network_outstream::network_outstream()
    : pass_(host_is_big_endian() ? std::make_unique<null_outstream_decorator>() : nullptr),
      swap_(host_is_big_endian() ? nullptr : std::make_unique<swap_outstream>()),
      active_(pass_ ? static_cast<outstream_decorator*>(pass_.get()) : swap_.get())
{
}

network_outstream::network_outstream(out_stream_interface& target) : network_outstream()
{
    active_->set_stream(target);
}

// Builds its own decorator first, since a copied active_ would point into the other stream and
// dangle once that stream is gone.
network_outstream::network_outstream(const network_outstream& other) : network_outstream()
{
    // Assigning through the base type copies just the target pointer, so both streams then write
    // to the same target.
    static_cast<outstream_decorator&>(*active_) = *other.active_;
}

network_outstream& network_outstream::operator=(const network_outstream& other)
{
    if (this != &other)
        static_cast<outstream_decorator&>(*active_) = *other.active_;
    return *this;
}

// Defaulted here because unique_ptr needs the complete decorator types to delete them.
network_outstream::~network_outstream() = default;

void network_outstream::set_stream(out_stream_interface& target)
{
    active_->set_stream(target);
}

void network_outstream::skip(unsigned long n)
{
    active_->skip(n);
}

network_outstream& network_outstream::operator<<(bool value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(unsigned int value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(char value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(short value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(int value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(double value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(float value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(unsigned long value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(long value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(unsigned short value)
{
    *active_ << value;
    return *this;
}

network_outstream& network_outstream::operator<<(unsigned char value)
{
    *active_ << value;
    return *this;
}
