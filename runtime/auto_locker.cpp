/*
 * Locks in the constructor and unlocks in the destructor; each constructor sets one pointer, and
 * the other stays null, so only that lock is released.
 */
#include "runtime/auto_locker.h"

#include "runtime/locker.h"
#include "runtime/sys_sync_object.h"

namespace {

constexpr unsigned long wait_forever = 0xFFFFFFFFul;

} // namespace

auto_locker::auto_locker(const Sys_SyncObject* p) : sync_(p)
{
    if (sync_)
        sync_->Lock(wait_forever);
}

auto_locker::auto_locker(const Locker* p) : locker_(p)
{
    if (locker_)
        locker_->Lock();
}

auto_locker::~auto_locker()
{
    if (sync_)
        sync_->Unlock();
    if (locker_)
        locker_->Unlock();
}
