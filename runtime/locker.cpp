/*
 * Wraps one lock object, obtained at construction and given back at destruction, and waits on it
 * without a time limit.
 */
#include "runtime/locker.h"

namespace {

constexpr unsigned long wait_forever = 0xFFFFFFFFul;

} // namespace

Locker::Locker() : sync_(Sys_SyncObject::GetSyncObject()) {}

Locker::Locker(bool) : Locker() {}

// Copying sync_ instead would make two destructors destroy the same lock.
Locker::Locker(const Locker& other) : null_guard(other), sync_(Sys_SyncObject::GetSyncObject()) {}

Locker::~Locker()
{
    Sys_SyncObject::DestroySyncObject(sync_);
}

bool Locker::Lock() const
{
    return sync_->Lock(wait_forever);
}

bool Locker::Unlock() const
{
    return sync_->Unlock();
}
