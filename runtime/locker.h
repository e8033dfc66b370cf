// A re-entrant lock object that owns its own lock. Any thread may lock it; the holder may lock
// it again and unlocks as often. Lock it for a scope with auto_locker.
#pragma once

#include "runtime/auto_locker.h"
#include "runtime/null_guard.h"
#include "runtime/sys_sync_object.h"
#include "runtime/tholm_export.h"

class THOLM64_API Locker : public null_guard
{
  public:
    Locker();
    // The flag is accepted for callers that pass one and has no effect.
    explicit Locker(bool);
    // A copy is a new, free lock: it never shares the other's lock or its state.
    Locker(const Locker&);
    Locker& operator=(const Locker&) = delete;
    ~Locker() override;

    // Waits as long as it takes. Always true.
    bool Lock() const override;
    // Always true.
    bool Unlock() const override;

  private:
    Sys_SyncObject* sync_; // owned, a Sys_CRS
};
