// The one implementation of Sys_SyncObject, over a recursive mutex. Internal to the library.
#pragma once

#include <mutex>

#include "runtime/sys_sync_object.h"

class Sys_CRS : public Sys_SyncObject
{
  public:
    Sys_CRS() = default;
    ~Sys_CRS() override;

    Sys_CRS(const Sys_CRS&) = delete;
    Sys_CRS& operator=(const Sys_CRS&) = delete;

    bool Lock(unsigned long timeout) const override;
    bool Unlock() const override;

  private:
    mutable std::recursive_mutex mutex_;
};
