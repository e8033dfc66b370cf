// The clocks of the runtime, in 100 ns units. Any thread.
#pragma once

#include <cstdint>

#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API system_clock
{
  public:
    using source = std::uint64_t (*)();

    // CLOCK_MONOTONIC in 100 ns units, for intervals: never set back, so an interval cannot
    // wrap. Tests may replace it with their own source.
    static std::uint64_t monotonic_100ns();
    // CLOCK_REALTIME as 100 ns units since 1 January 1601, for timestamps.
    static std::uint64_t file_time_now();
    // Replaces the monotonic source; nullptr restores the real clock. For tests, called
    // while no other thread reads the clock.
    static void set_monotonic_source(source s);
};

} // namespace os
