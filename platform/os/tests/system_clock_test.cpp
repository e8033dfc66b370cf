#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/os/system_clock.h"

namespace {

std::uint64_t fixed_clock()
{
    return 42;
}

} // namespace

// Timestamps must count 100 ns units from 1 January 1601: a wrong epoch or unit puts "now"
// far from the system clock's own reading.
TEST(SystemClockTest, FileTimeMatchesRealtimeFrom1601)
{
    constexpr std::uint64_t gap_100ns = 11'644'473'600ull * 10'000'000ull;
    auto unix_100ns =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count() *
                                   10);
    std::uint64_t ft = os::system_clock::file_time_now();
    std::uint64_t expected = unix_100ns + gap_100ns;
    std::uint64_t diff = ft > expected ? ft - expected : expected - ft;
    EXPECT_LT(diff, 600ull * 10'000'000ull);
}

// The monotonic source must be replaceable for tests and restorable, and never go back.
TEST(SystemClockTest, MonotonicSourceCanBeInjectedAndRestored)
{
    std::uint64_t before = os::system_clock::monotonic_100ns();
    os::system_clock::set_monotonic_source(fixed_clock);
    EXPECT_EQ(os::system_clock::monotonic_100ns(), 42u);
    os::system_clock::set_monotonic_source(nullptr);
    EXPECT_GE(os::system_clock::monotonic_100ns(), before);
}
