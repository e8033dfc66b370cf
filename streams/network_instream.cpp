/*
 * Reads big-endian values by handing each call to one inner decorator, chosen at construction from
 * the host's byte order. That decorator, not this class, holds the target pointer, so attaching
 * and copying both act on it. A target must be attached before values are read.
 */
#include "streams/network_instream.h"

#include <bit>

#include "streams/null_instream_decorator.h"
#include "streams/swap_instream.h"

namespace {

// The wire is big-endian: a big-endian host passes bytes through, any other
// host reverses them.
constexpr bool host_is_big_endian()
{
    return std::endian::native == std::endian::big;
}

} // namespace

// active_ is computed from pass_ and swap_, so it must stay declared after both.
network_instream::network_instream()
    : pass_(host_is_big_endian() ? std::make_unique<null_instream_decorator>() : nullptr),
      swap_(host_is_big_endian() ? nullptr : std::make_unique<swap_instream>()),
      active_(pass_ ? static_cast<instream_decorator*>(pass_.get()) : swap_.get())
{
}

// Delegating first makes sure active_ exists before the target is attached.
network_instream::network_instream(in_stream_interface& target) : network_instream()
{
    active_->set_stream(target);
}

network_instream::network_instream(const network_instream& other) : network_instream()
{
    // The cast assigns only the base part, which carries the target pointer. Copying active_
    // itself would point into the other stream's decorator and dangle once that stream is gone.
    // Both streams then read from the same target.
    static_cast<instream_decorator&>(*active_) = *other.active_;
}

network_instream& network_instream::operator=(const network_instream& other)
{
    // If the other stream has no target, this one loses its own.
    if (this != &other)
        static_cast<instream_decorator&>(*active_) = *other.active_;
    return *this;
}

// Defined here, where both decorator types are complete, as unique_ptr needs to delete them.
network_instream::~network_instream() = default;

void network_instream::set_stream(in_stream_interface& target)
{
    active_->set_stream(target);
}

void network_instream::skip(unsigned long n)
{
    // The byte count goes on unchanged, as skipped bytes need no reordering.
    active_->skip(n);
}

network_instream& network_instream::operator>>(bool& value)
{
    *active_ >> value;
    // Returning this stream rather than the decorator keeps a chain of extractions on
    // network_instream.
    return *this;
}

network_instream& network_instream::operator>>(unsigned int& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(char& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(short& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(int& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(double& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(float& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(long& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(unsigned long& value)
{
    *active_ >> value;
    return *this;
}

network_instream& network_instream::operator>>(unsigned short& value)
{
    *active_ >> value;
    return *this;
}

// A single byte has no order to change, but it still goes through the decorator, which alone knows
// the target.
network_instream& network_instream::operator>>(unsigned char& value)
{
    *active_ >> value;
    return *this;
}
