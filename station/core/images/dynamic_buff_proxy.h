// A cheap handle on a shared byte buffer with a tag: copies share one buffer until one of them
// writes (copy on write), and the last handle deletes it. The handle holds no data; its address
// is its key in the process-wide byte-buffer registry, whose lock every operation holds, so
// handles may be copied, read and released on any thread.
#pragma once

#include <cstdint>

#include "station/core/globals/locked_global.h"
#include "station/core/images/dyn_buff_base.h"
#include "station/core/images/dynamic_buff.h"
#include "station/core/images/proxy_registry.h"

// The process-wide byte-buffer registry; the program declares one, tests their own.
using byte_buffer_registry = locked_global<proxy_registry<dynamic_buff>>;

class dynamic_buff_proxy : public dyn_buff_base
{
  public:
    dynamic_buff_proxy();
    // A new buffer holding the bytes, with the tag, made under one holding of the lock.
    dynamic_buff_proxy(const void* bytes, std::uint32_t length, std::uint32_t tag);
    dynamic_buff_proxy(const dynamic_buff_proxy& other);
    dynamic_buff_proxy& operator=(const dynamic_buff_proxy& other);
    ~dynamic_buff_proxy() override;

    void set_tag(std::uint32_t tag) override;
    bool assign(const void* bytes, std::uint32_t length) override;
    // The shared bytes: valid only until this handle's next write or its destruction, and
    // writing through them would change what every sharer sees.
    const std::uint8_t* data() const override;
    std::uint32_t tag() const override;
    std::uint32_t size() const override;
};
