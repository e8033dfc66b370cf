#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/host/clocksync/position_mapper_v1.h"
#include "station/host/clocksync/sync_stats.h"
#include "station/host/clocksync/tests/fake_clock_mapper.h"

namespace {

struct t_case
{
    std::int32_t count;
    double t;
};

void PrintTo(const t_case& c, std::ostream* os)
{
    *os << "count " << c.count;
}

class SyncStatsStudentTest : public ::testing::TestWithParam<t_case>
{
};

// Catches a wrong anchor, a wrong interpolation between anchors or a missing lower limit.
TEST_P(SyncStatsStudentTest, QuantileMatchesTable)
{
    EXPECT_NEAR(sync_stats::t(GetParam().count), GetParam().t, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, SyncStatsStudentTest,
                         ::testing::ValuesIn(std::vector<t_case>{
                             {-3, 200.0},
                             {0, 200.0},
                             {1, 200.0},
                             {2, 63.656},
                             {3, 9.92482},
                             {4, 5.84089},
                             {5, 4.60393},
                             {6, 4.03212},
                             {11, 3.16922},
                             {21, (3.16922 + 2.74999) / 2},
                             {31, 2.74999},
                             {101, 2.62589},
                             {102, 2.62588},
                             {6000, 2.57584},
                         }),
                         [](const auto& info) {
                             return "Count" +
                                    std::to_string(info.param.count < 0 ? 0 : info.param.count) +
                                    (info.param.count < 0 ? "Negative" : "");
                         });

// Catches a drift computed from the wrong sums or divided by the wrong count.
TEST(SyncStatsTest, SteadyRiseGivesIncrementFifty)
{
    sync_stats s;
    for (std::uint32_t k = 0; k < 20; ++k)
        s.add(1000 + 100 * k, 5000 + 100 * k);
    EXPECT_EQ(s.count(), 20u);
    // The first sample only fixes the origin; each later one adds 50.
    EXPECT_DOUBLE_EQ(s.mean() * s.count(), 50.0 * 19);
    s.reset();
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.mean(), 0.0);
}

// Catches a relative spread computed from the wrong moments or without its guards.
TEST(SyncStatsTest, RelativeSpreadFollowsItsFormula)
{
    sync_stats s;
    EXPECT_DOUBLE_EQ(s.relative_spread(), 200.0);
    s.add(0, 0);
    s.add(40, 0);  // increment 10
    s.add(0, 160); // increment 20
    // sum 30, sum of squares 500, count 3.
    EXPECT_DOUBLE_EQ(s.relative_spread(), sync_stats::t(3) * ((3 * 500.0 / 900.0 - 1) / 2));
}

class ClockSyncTest : public ::testing::Test
{
  protected:
    // One sample: both clocks move on by 100 ms, the host's with the given jitter.
    bool sample(std::int32_t jitter = 0)
    {
        mapper_.now += 100;
        host_ += 100;
        std::uint32_t value = host_ + std::uint32_t(jitter);
        const bool accepted = mapper_.sync_clock(&value);
        EXPECT_EQ(value, mapper_.now) << "reply must carry the station's milliseconds";
        return accepted;
    }
    fake_clock_mapper<position_mapper_v1> mapper_;
    std::uint32_t host_ = 70000;
};

// Catches samples accepted before there are enough, or a first best statistic made too early.
TEST_F(ClockSyncTest, FirstBestStatisticNeedsOneHundredAndOneSamples)
{
    for (int n = 1; n <= 100; ++n)
        ASSERT_FALSE(sample()) << "sample " << n;
    EXPECT_TRUE(sample());
    EXPECT_EQ(mapper_.best().count(), 101u);
    EXPECT_EQ(mapper_.current().count(), 0u);
}

// Catches a current statistic that never beats the best growing without end (it must be
// reset after more than 200 samples, that sample accepted and nothing promoted).
TEST_F(ClockSyncTest, NoisyCurrentStatisticIsResetAfterTwoHundredSamples)
{
    for (int n = 1; n <= 101; ++n)
        sample();
    ASSERT_EQ(mapper_.best().count(), 101u);
    for (int n = 1; n <= 200; ++n)
        ASSERT_FALSE(sample(n % 2 ? 400 : -400)) << "sample " << n;
    EXPECT_TRUE(sample(400));
    EXPECT_EQ(mapper_.current().count(), 0u);
    EXPECT_EQ(mapper_.best().count(), 101u) << "a reset must not promote";
}

// Catches a current statistic that beats the best not being promoted.
TEST_F(ClockSyncTest, SteadyCurrentStatisticIsPromoted)
{
    for (int n = 1; n <= 101; ++n)
        sample(n % 2 ? 30000 : -30000);
    for (int n = 1; n <= 10; ++n)
        ASSERT_FALSE(sample());
    EXPECT_TRUE(sample());
    EXPECT_EQ(mapper_.best().count(), 11u);
    EXPECT_EQ(mapper_.current().count(), 0u);
}

} // namespace
