#include "station/core/images/dynamic_buff.h"

#include <cstring>
#include <new>

dynamic_buff::dynamic_buff(const dynamic_buff& other) : dyn_buff_base(), tag_(other.tag_)
{
    assign(other.data(), other.size());
}

dynamic_buff& dynamic_buff::operator=(const dynamic_buff& other)
{
    if (this != &other) {
        assign(other.data(), other.size());
        tag_ = other.tag_;
    }
    return *this;
}

bool dynamic_buff::assign(const void* bytes, std::uint32_t length)
{
    if (length != 0 && length > capacity_) {
        // The new storage is obtained before the old one goes, so a failure keeps the buffer
        // as it was.
        std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[length]);
        if (!bigger)
            return false;
        if (bytes)
            std::memcpy(bigger.get(), bytes, length);
        storage_ = std::move(bigger);
        capacity_ = length;
    } else if (bytes && length != 0) {
        std::memmove(storage_.get(), bytes, length);
    }
    size_ = length;
    return true;
}
