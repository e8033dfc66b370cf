/*
 * Two tables do the work: a handle entry holds the handle's address and an index into the buffer
 * table, and a buffer entry holds the owned buffer and its share count. Adding, sharing or
 * rebinding a handle changes only indexes and counts; pixels or bytes are copied when a sharer
 * asks to write. Entries are never moved to another index, so indexes stay good when a table grows
 * or another entry is emptied. The lookups scan linearly, and the caller must hold the lock around
 * each call.
 */
#include "station/core/images/proxy_registry.h"

#include <algorithm>
#include <new>

#include "station/core/images/dynamic_buff.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

// Drops const only because an entry stores a plain void*; the address is compared here, never
// followed.
void* key(const void* handle)
{
    return const_cast<void*>(handle);
}

// Enlarges a table by n entries (doubles it for n = 0); when that much cannot be obtained, by
// one entry. False, table unchanged, when not even that works.
bool grow_table(std::unique_ptr<registry_entry[]>& table, std::uint32_t& capacity, std::uint32_t n)
{
    // With capacity 4 and n = 8 this tries 12 entries, then 5.
    for (std::uint32_t more : {n == 0 ? capacity : n, 1u}) {
        std::unique_ptr<registry_entry[]> bigger(new (std::nothrow)
                                                     registry_entry[capacity + more]);
        if (!bigger)
            continue;
        // The old table is replaced only after the copy, and the added entries start out empty
        // through their member defaults.
        std::copy(table.get(), table.get() + capacity, bigger.get());
        table = std::move(bigger);
        capacity += more;
        return true;
    }
    return false;
}

// The first empty entry below in_use, else the one at in_use (the table grows when full);
// -1 when the table cannot grow.
std::int32_t take_entry(std::unique_ptr<registry_entry[]>& table, std::uint32_t& in_use,
                        std::uint32_t& capacity, std::uint32_t growth)
{
    // Emptied entries are reused first, so in_use is a high-water mark that never falls: with
    // entries 0 to 2 taken and 1 emptied, the result is 1 and in_use stays 3.
    for (std::uint32_t i = 0; i < in_use; ++i)
        if (!table[i].pointer)
            return static_cast<std::int32_t>(i);
    if (in_use == capacity && !grow_table(table, capacity, growth))
        return -1;
    // The entry stays empty until the caller sets its pointer; if the caller gives up, the next
    // call finds it again.
    return static_cast<std::int32_t>(in_use++);
}

} // namespace

template <class Buffer>
proxy_registry<Buffer>::proxy_registry()
    : handles_(new registry_entry[initial_capacity]), handle_capacity_(initial_capacity),
      buffers_(new registry_entry[initial_capacity]), buffer_capacity_(initial_capacity)
{
}

template <class Buffer> proxy_registry<Buffer>::~proxy_registry()
{
    // Entries of released buffers hold null, which delete ignores.
    for (std::uint32_t i = 0; i < buffers_in_use_; ++i)
        delete buffer_at(i);
}

template <class Buffer> Buffer* proxy_registry<Buffer>::buffer_at(std::uint32_t index) const
{
    return static_cast<Buffer*>(buffers_[index].pointer);
}

template <class Buffer> std::int32_t proxy_registry<Buffer>::find_handle(const void* handle) const
{
    for (std::uint32_t i = 0; i < handles_in_use_; ++i)
        if (handles_[i].pointer == handle)
            return static_cast<std::int32_t>(i);
    return -1;
}

template <class Buffer> std::int32_t proxy_registry<Buffer>::free_handle_slot()
{
    return take_entry(handles_, handles_in_use_, handle_capacity_, growth);
}

template <class Buffer> std::int32_t proxy_registry<Buffer>::new_buffer(const Buffer* source)
{
    Buffer* buffer = source ? new (std::nothrow) Buffer(*source) : new (std::nothrow) Buffer();
    if (!buffer)
        return -1;
    // The buffer exists before an entry is sought, so a failure on either side leaves no entry
    // pointing nowhere.
    const std::int32_t index = take_entry(buffers_, buffers_in_use_, buffer_capacity_, growth);
    if (index < 0) {
        delete buffer;
        return -1;
    }
    buffers_[index].pointer = buffer;
    buffers_[index].number = 1;
    ++live_buffers_;
    return index;
}

// Gives up one share; the count must be at least 1 on entry. The emptied entry stays in place for
// take_entry to reuse.
template <class Buffer> void proxy_registry<Buffer>::release_buffer(std::uint32_t index)
{
    registry_entry& entry = buffers_[index];
    if (--entry.number != 0)
        return;
    delete buffer_at(index);
    entry.pointer = nullptr;
    --live_buffers_;
}

// Does not look for an earlier entry of the same handle, so the handle must not be registered yet.
template <class Buffer> bool proxy_registry<Buffer>::add_handle(const void* handle)
{
    const std::int32_t slot = free_handle_slot();
    if (slot < 0)
        return false;
    const std::int32_t index = new_buffer(nullptr);
    if (index < 0)
        return false;
    handles_[slot].pointer = key(handle);
    handles_[slot].number = static_cast<std::uint32_t>(index);
    ++live_handles_;
    return true;
}

template <class Buffer> bool proxy_registry<Buffer>::share(const void* existing, const void* handle)
{
    const std::int32_t other = find_handle(existing);
    // With nothing to share, the new handle gets an empty buffer of its own.
    if (other < 0)
        return add_handle(handle);
    const std::uint32_t index = handles_[other].number;
    const std::int32_t slot = free_handle_slot();
    if (slot < 0)
        return false;
    // Counted only once a slot is certain, so a failed call leaves the share count right.
    ++buffers_[index].number;
    handles_[slot].pointer = key(handle);
    handles_[slot].number = index;
    ++live_handles_;
    return true;
}

template <class Buffer> void proxy_registry<Buffer>::rebind(const void* handle, const void* other)
{
    const std::int32_t mine = find_handle(handle);
    const std::int32_t theirs = find_handle(other);
    if (handle == other || mine < 0 || theirs < 0)
        return;
    const std::uint32_t old_index = handles_[mine].number;
    const std::uint32_t new_index = handles_[theirs].number;
    if (old_index == new_index)
        return;
    handles_[mine].number = new_index;
    ++buffers_[new_index].number;
    release_buffer(old_index);
}

template <class Buffer> void proxy_registry<Buffer>::remove_handle(const void* handle)
{
    const std::int32_t slot = find_handle(handle);
    if (slot < 0)
        return;
    // Must come before the entry is cleared, which would reset the buffer index to 0.
    release_buffer(handles_[slot].number);
    handles_[slot] = registry_entry{};
    --live_handles_;
}

template <class Buffer> Buffer* proxy_registry<Buffer>::for_reading(const void* handle) const
{
    const std::int32_t slot = find_handle(handle);
    return slot < 0 ? nullptr : buffer_at(handles_[slot].number);
}

template <class Buffer> Buffer* proxy_registry<Buffer>::for_writing(const void* handle)
{
    const std::int32_t slot = find_handle(handle);
    if (slot < 0)
        return nullptr;
    const std::uint32_t index = handles_[slot].number;
    // A sole owner writes in place.
    if (buffers_[index].number <= 1)
        return buffer_at(index);
    const std::int32_t copy = new_buffer(buffer_at(index));
    if (copy < 0)
        return nullptr;
    handles_[slot].number = static_cast<std::uint32_t>(copy);
    // The count was at least 2, so this never deletes the buffer: with 3 sharers, the old one
    // keeps 2 and the copy starts at 1. Pointers this handle fetched earlier still lead to the old
    // buffer.
    release_buffer(index);
    return buffer_at(static_cast<std::uint32_t>(copy));
}

template <class Buffer> std::uint32_t proxy_registry<Buffer>::share_count(const void* handle) const
{
    const std::int32_t slot = find_handle(handle);
    return slot < 0 ? 0 : buffers_[handles_[slot].number].number;
}

// The member templates are defined in this source file, so a further buffer type needs its own
// line here to link.
template class proxy_registry<dynamic_buff>;
template class proxy_registry<mem_2D_buf>;
