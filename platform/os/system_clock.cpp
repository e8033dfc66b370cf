/*
 * Scales POSIX clock readings to 100 ns ticks. Interval reads check an atomic function pointer
 * first, so a replaced source takes over there, while file time keeps following CLOCK_REALTIME.
 */
#include "platform/os/system_clock.h"

#include <atomic>
#include <ctime>

namespace os {

namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::uint64_t epoch_gap_s = 11'644'473'600u;

std::atomic<system_clock::source> monotonic_override{nullptr};

std::uint64_t read_100ns(clockid_t id)
{
    timespec ts{};
    ::clock_gettime(id, &ts);
    // The division drops any remainder: 1 s and 250 ns give 10,000,002 ticks.
    return static_cast<std::uint64_t>(ts.tv_sec) * 10'000'000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
}

} // namespace

std::uint64_t system_clock::monotonic_100ns()
{
    if (source s = monotonic_override.load(std::memory_order_acquire))
        return s();
    return read_100ns(CLOCK_MONOTONIC);
}

std::uint64_t system_clock::file_time_now()
{
    return read_100ns(CLOCK_REALTIME) + epoch_gap_s * 10'000'000u;
}

void system_clock::set_monotonic_source(source s)
{
    monotonic_override.store(s, std::memory_order_release);
}

} // namespace os
