// The process-wide registry of one kind of shared buffer: it maps every live handle (by its
// address) to a buffer and counts the handles that share each buffer. It owns the buffers.
// Not locked itself: it lives in a locked_global, and every handle operation holds that lock.
#pragma once

#include <cstdint>
#include <memory>

#include "station/core/images/registry_entry.h"

// Buffer is dynamic_buff or mem_2D_buf.
template <class Buffer> class proxy_registry
{
  public:
    static constexpr std::uint32_t initial_capacity = 4;
    static constexpr std::uint32_t growth = 8;

    proxy_registry();
    // Deletes the buffers still registered; no handle reaches the registry any more by then.
    ~proxy_registry();

    proxy_registry(const proxy_registry&) = delete;
    proxy_registry& operator=(const proxy_registry&) = delete;

    // Registers the handle with a new empty buffer. False when no table entry or buffer can be
    // obtained: the handle then stays unregistered and reads as having no buffer.
    bool add_handle(const void* handle);
    // Registers the handle as a sharer of the existing handle's buffer.
    bool share(const void* existing, const void* handle);
    // Makes the handle share the other's buffer and lets go of its own.
    void rebind(const void* handle, const void* other);
    // The last handle of a buffer deletes it.
    void remove_handle(const void* handle);
    // The handle's buffer as it is shared; null when the handle is not registered.
    Buffer* for_reading(const void* handle) const;
    // The handle's buffer, first copied for this handle when others share it. Null when the
    // handle is not registered or the copy cannot be made (the shared buffer stays untouched).
    Buffer* for_writing(const void* handle);

    // The handle's entry index, or -1.
    std::int32_t find_handle(const void* handle) const;
    // How many handles share the handle's buffer; 0 for an unregistered handle.
    std::uint32_t share_count(const void* handle) const;
    std::uint32_t handles_in_use() const { return handles_in_use_; }
    std::uint32_t handle_capacity() const { return handle_capacity_; }
    std::uint32_t live_handles() const { return live_handles_; }
    std::uint32_t buffers_in_use() const { return buffers_in_use_; }
    std::uint32_t buffer_capacity() const { return buffer_capacity_; }
    std::uint32_t live_buffers() const { return live_buffers_; }

  private:
    std::int32_t free_handle_slot();
    std::int32_t new_buffer(const Buffer* source);
    void release_buffer(std::uint32_t index);
    Buffer* buffer_at(std::uint32_t index) const;

    std::unique_ptr<registry_entry[]> handles_;
    std::uint32_t handles_in_use_ = 0;
    std::uint32_t handle_capacity_ = 0;
    std::uint32_t live_handles_ = 0;
    std::unique_ptr<registry_entry[]> buffers_;
    std::uint32_t buffers_in_use_ = 0;
    std::uint32_t buffer_capacity_ = 0;
    std::uint32_t live_buffers_ = 0;
};
