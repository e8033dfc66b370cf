/*
 * Keeps an image in a buffer of the imaging library and lets the program read its pixels through
 * the mapped address. alloc obtains the buffer, then its address and pitch, and sets the size and
 * the base's valid flag only once the buffer is known to be mapped. free undoes all of it, so the
 * object can be allocated again.
 */
#include "station/acquisition/mil/mil_buf.h"

#include "platform/imaging/imaging.h"

bool mil_buf::valid() const
{
    // The system is asked anew through the proxy on each call, so the buffer stops being valid
    // once the system's identifier is 0, even while buffer_ is set.
    return system_.is_allocated() && buffer_ != 0 && host_address_ != 0 && _2D_buf::valid();
}

std::uint8_t* mil_buf::data() const
{
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(host_address_));
}

void mil_buf::fill(std::uint8_t value)
{
    if (valid()) {
        mil_clear_buffer(buffer_, value);
    }
}

void mil_buf::alloc(const mil_system_proxy& system, size_2D size, std::uint32_t type,
                    std::uint64_t attribute)
{
    if (valid()) {
        return;
    }
    system_ = system;
    buffer_ = imaging::buf_alloc_2d(system_.mil_id(), size.width, size.height, type,
                                    static_cast<imaging::mil_int>(attribute));
    if (buffer_ == 0) {
        return;
    }
    host_address_ = static_cast<std::uint64_t>(
        imaging::buf_inquire(buffer_, imaging::buffer_inquire_host_address));
    if (host_address_ == 0) {
        // Every reader goes through data(): a buffer without pixels in our memory would be
        // read at address 0, so it is given back and never handed out.
        imaging::buf_free(buffer_);
        buffer_ = 0;
        return;
    }
    pitch_ =
        static_cast<std::uint64_t>(imaging::buf_inquire(buffer_, imaging::buffer_inquire_pitch));
    this->size() = size;
    set_valid(true);
    type_ = type;
    attribute_ = attribute;
    mil_clear_buffer(buffer_, 0.0);
}

void mil_buf::alloc_like(const mil_buf& other)
{
    if (other.valid()) {
        alloc(other.system_, {other.width(), other.height()}, other.type_, other.attribute_);
    }
}

void mil_buf::free()
{
    // Tests the identifier, not valid(), so a buffer whose system has lost its identifier is still
    // given back.
    if (buffer_ == 0) {
        return;
    }
    imaging::buf_free(buffer_);
    buffer_ = 0;
    host_address_ = 0;
    pitch_ = 0;
    system_.set(nullptr);
    size() = size_2D{};
    set_valid(false);
    type_ = 0;
    attribute_ = 0;
}

void mil_clear_buffer(std::uint64_t buffer, double value)
{
    imaging::buf_clear(buffer, value);
}
