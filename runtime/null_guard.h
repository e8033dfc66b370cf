// A lock that does nothing: the base of Locker, and a stand-in where no locking is needed.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API null_guard
{
  public:
    null_guard() = default;
    null_guard(const null_guard&) = default;
    null_guard& operator=(const null_guard&) = default;
    virtual ~null_guard();

    // Never blocks; always true.
    virtual bool Lock() const;
    // Always true.
    virtual bool Unlock() const;
};
