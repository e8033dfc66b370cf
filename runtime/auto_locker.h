// Holds a Sys_SyncObject or a Locker locked for the length of a scope, also when the scope is
// left by an exception. A null pointer is accepted and locks nothing.
#pragma once

#include "runtime/tholm_export.h"

class Locker;
class Sys_SyncObject;

class THOLM64_API auto_locker
{
  public:
    explicit auto_locker(const Sys_SyncObject* p);
    explicit auto_locker(const Locker* p);
    ~auto_locker();

    auto_locker(const auto_locker&) = delete;
    auto_locker& operator=(const auto_locker&) = delete;

  private:
    const Sys_SyncObject* sync_ = nullptr;
    const Locker* locker_ = nullptr;
};
