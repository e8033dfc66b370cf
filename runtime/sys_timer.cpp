/*
 * Measures elapsed time from one stored clock reading, which either Start or the first read sets.
 */
#include "runtime/sys_timer.h"

#include "platform/os/system_clock.h"

sys_timer::~sys_timer() = default;

void sys_timer::Start() const
{
    start_time_ = os::system_clock::monotonic_100ns();
}

unsigned long sys_timer::GetElapsedTime() const
{
    return time_get();
}

unsigned long sys_timer::GetElapsedTime()
{
    return time_get();
}

unsigned long sys_timer::time_get() const
{
    // For example, 25,000 units past the start read as 2 ms; the result wraps to 0 after 2^32 ms,
    // about 49.7 days.
    std::uint64_t now = os::system_clock::monotonic_100ns();
    if (start_time_ == 0) {
        start_time_ = now;
        return 0;
    }
    // 64-bit difference first, then milliseconds, then the 32-bit cut.
    return static_cast<std::uint32_t>((now - start_time_) / 10'000u);
}
