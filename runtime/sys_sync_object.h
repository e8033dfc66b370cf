// A free-standing, re-entrant lock of the process. Obtain one with GetSyncObject() and return
// it with DestroySyncObject(); any thread may lock it.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API Sys_SyncObject
{
  public:
    // A new, free lock owned by the caller. Throws std::bad_alloc when memory runs out.
    static Sys_SyncObject* GetSyncObject();
    // Deletes p; a null p does nothing.
    static void DestroySyncObject(Sys_SyncObject* p);

    Sys_SyncObject(const Sys_SyncObject&) = default;
    Sys_SyncObject& operator=(const Sys_SyncObject&) = default;

    // Waits as long as it takes, whatever the time-out; re-entrant for the holder. Always true.
    virtual bool Lock(unsigned long timeout) const = 0;
    // Called once per Lock by the holding thread. Always true.
    virtual bool Unlock() const = 0;

  protected:
    Sys_SyncObject() = default;
    virtual ~Sys_SyncObject();
};
