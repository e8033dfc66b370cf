#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/system_clock.h"
#include "runtime/sys_timer.h"

namespace {

// An injected monotonic clock in 100 ns units.
std::uint64_t fake_now = 0;

std::uint64_t fake_clock()
{
    return fake_now;
}

class SysTimerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fake_now = 1'000'000;
        os::system_clock::set_monotonic_source(fake_clock);
    }
    void TearDown() override { os::system_clock::set_monotonic_source(nullptr); }

    void advance_100ns(std::uint64_t units) { fake_now += units; }
};

struct ElapsedCase
{
    std::string name;
    std::uint64_t elapsed_100ns;
    unsigned long expected_ms;
};

// Shown by GoogleTest in place of the bytes of the case.
void PrintTo(const ElapsedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SysTimerElapsedTest : public SysTimerTest, public ::testing::WithParamInterface<ElapsedCase>
{
};

} // namespace

// A first read that did not start the stopwatch would report the whole clock value.
TEST_F(SysTimerTest, FirstReadStartsAndGivesZero)
{
    sys_timer t;
    EXPECT_EQ(t.time_get(), 0u);
    advance_100ns(15'000'000);
    EXPECT_EQ(t.GetElapsedTime(), 1500u);
    EXPECT_EQ(t.time_get(), 1500u);
}

// Truncation to whole milliseconds and the 64-bit difference before the 32-bit cut.
TEST_P(SysTimerElapsedTest, ConvertsElapsedTime)
{
    sys_timer t;
    t.Start();
    advance_100ns(GetParam().elapsed_100ns);
    const sys_timer& ct = t;
    EXPECT_EQ(ct.GetElapsedTime(), GetParam().expected_ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, SysTimerElapsedTest,
                         ::testing::ValuesIn(std::vector<ElapsedCase>{
                             {"OneAndAHalfSeconds", 15'000'000, 1500},
                             {"JustUnderOneMs", 9'999, 0},
                             {"TruncatesNotRounds", 19'999, 1},
                             {"PastThirtyTwoBitsOfUnits", 50'000'000'000ull, 5'000'000},
                             {"WrapsPastFortyNineDays", 42'949'672'960'000ull, 0},
                         }),
                         [](const auto& info) { return info.param.name; });

// Start must restart; reading must not.
TEST_F(SysTimerTest, StartRestartsReadDoesNot)
{
    sys_timer t;
    t.Start();
    advance_100ns(20'000'000);
    EXPECT_EQ(t.time_get(), 2000u);
    EXPECT_EQ(t.time_get(), 2000u);
    t.Start();
    advance_100ns(10'000);
    EXPECT_EQ(t.time_get(), 1u);
    sys_timer copy(t);
    advance_100ns(10'000);
    EXPECT_EQ(copy.time_get(), 2u);
}

// On the real monotonic clock a started stopwatch reads a small, non-wrapped value.
TEST(SysTimerRealClockTest, StartedStopwatchReadsSmallValue)
{
    sys_timer t;
    t.Start();
    EXPECT_LT(t.time_get(), 60'000u);
}
