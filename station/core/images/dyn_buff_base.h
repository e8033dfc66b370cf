// The interface of a byte buffer with a tag: the buffer itself and its shared handle.
#pragma once

#include <cstdint>

class dyn_buff_base
{
  public:
    virtual ~dyn_buff_base() = default;
    // A free number of the owner's; the host link stores the receiving channel's key in it.
    virtual void set_tag(std::uint32_t tag) = 0;
    // Holds length bytes afterwards, copied from bytes unless that is null (contents then
    // unspecified). False, nothing changed, when the storage cannot be obtained.
    virtual bool assign(const void* bytes, std::uint32_t length) = 0;
    virtual const std::uint8_t* data() const = 0;
    virtual std::uint32_t tag() const = 0;
    virtual std::uint32_t size() const = 0;
};
