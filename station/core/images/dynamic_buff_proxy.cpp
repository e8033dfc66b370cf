/*
 * Turns each operation on a handle into one call on the byte-buffer registry, made under its lock
 * with the handle's address as the key. Constructors register the handle, either on its own or
 * beside the one it copies, and the destructor removes it. In between, reads go through
 * for_reading and writes through for_writing, so that a write can part the handle from its sharers
 * first.
 */
#include "station/core/images/dynamic_buff_proxy.h"

dynamic_buff_proxy::dynamic_buff_proxy()
{
    byte_buffer_registry::call([this](auto& r) { r.add_handle(this); });
}

dynamic_buff_proxy::dynamic_buff_proxy(const void* bytes, std::uint32_t length, std::uint32_t tag)
{
    byte_buffer_registry::call([&](auto& r) {
        // A handle that could not be registered has no buffer to fill, so the work stops here.
        if (!r.add_handle(this))
            return;
        dynamic_buff* buffer = r.for_writing(this);
        buffer->set_tag(tag);
        buffer->assign(bytes, length);
    });
}

dynamic_buff_proxy::dynamic_buff_proxy(const dynamic_buff_proxy& other) : dyn_buff_base()
{
    byte_buffer_registry::call([&](auto& r) { r.share(&other, this); });
}

dynamic_buff_proxy& dynamic_buff_proxy::operator=(const dynamic_buff_proxy& other)
{
    if (this != &other)
        byte_buffer_registry::call([&](auto& r) { r.rebind(this, &other); });
    return *this;
}

dynamic_buff_proxy::~dynamic_buff_proxy()
{
    byte_buffer_registry::call([this](auto& r) { r.remove_handle(this); });
}

void dynamic_buff_proxy::set_tag(std::uint32_t tag)
{
    byte_buffer_registry::call([&](auto& r) {
        if (dynamic_buff* buffer = r.for_writing(this))
            buffer->set_tag(tag);
    });
}

bool dynamic_buff_proxy::assign(const void* bytes, std::uint32_t length)
{
    // Stays false when no buffer is found for the handle, as well as when its storage cannot be
    // obtained.
    bool stored = false;
    byte_buffer_registry::call([&](auto& r) {
        if (dynamic_buff* buffer = r.for_writing(this))
            stored = buffer->assign(bytes, length);
    });
    return stored;
}

const std::uint8_t* dynamic_buff_proxy::data() const
{
    // The lock covers only the lookup; the caller uses the pointer after it is released.
    const std::uint8_t* bytes = nullptr;
    byte_buffer_registry::call([&](auto& r) {
        if (const dynamic_buff* buffer = r.for_reading(this))
            bytes = buffer->data();
    });
    return bytes;
}

std::uint32_t dynamic_buff_proxy::tag() const
{
    std::uint32_t value = 0;
    byte_buffer_registry::call([&](auto& r) {
        if (const dynamic_buff* buffer = r.for_reading(this))
            value = buffer->tag();
    });
    return value;
}

std::uint32_t dynamic_buff_proxy::size() const
{
    std::uint32_t value = 0;
    byte_buffer_registry::call([&](auto& r) {
        if (const dynamic_buff* buffer = r.for_reading(this))
            value = buffer->size();
    });
    return value;
}
