// A millisecond stopwatch on the monotonic clock. Not locked: an object shared between
// threads is guarded by its owner.
#pragma once

#include <cstdint>

#include "runtime/tholm_export.h"

class THOLM64_API sys_timer
{
  public:
    sys_timer() = default;
    sys_timer(const sys_timer&) = default;
    sys_timer& operator=(const sys_timer&) = default;
    virtual ~sys_timer();

    void Start() const;
    // Whole milliseconds since the start, cut to 32 bits. The first read of a stopwatch never
    // started starts it and gives 0. Reading does not restart it.
    unsigned long GetElapsedTime() const;
    unsigned long GetElapsedTime();
    unsigned long time_get() const;

  private:
    // 100 ns units of the monotonic clock; 0 while not started.
    mutable std::uint64_t start_time_ = 0;
};
