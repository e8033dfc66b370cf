/*
 * Keeps a set of ids behind a sync object that each operation holds until it returns.
 */
#include "station/acquisition/requests/stored_frame_registry.h"

#include "runtime/auto_locker.h"

stored_frame_registry::stored_frame_registry() : sync_(Sys_SyncObject::GetSyncObject()) {}

stored_frame_registry::~stored_frame_registry() = default;

void stored_frame_registry::clear()
{
    auto_locker lock(sync_.get());
    ids_.clear();
}

bool stored_frame_registry::contains(std::uint32_t id) const
{
    auto_locker lock(sync_.get());
    return ids_.count(id) != 0;
}

void stored_frame_registry::add(std::uint32_t id)
{
    auto_locker lock(sync_.get());
    // Adding an id that is already stored changes nothing.
    ids_.insert(id);
}
