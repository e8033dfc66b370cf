#include <string>
#include <utility>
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

// Samples whose increments are +E/4 and -E/4 in turn: sample k (from 1) lies E·k above or
// below the first in station plus host time.
void add_alternating(sync_stats& s, std::uint32_t count, std::int64_t e)
{
    constexpr std::int64_t origin = 5000000;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int64_t d = k == 0 ? 0 : (k % 2 ? e : -e) * std::int64_t(k);
        s.add(std::uint32_t(1000 + 100 * k), std::uint32_t(origin + d - (1000 + 100 * k)));
    }
}

struct half_width_case
{
    std::uint32_t count;
    double half_width;
};

void PrintTo(const half_width_case& c, std::ostream* os)
{
    *os << "count " << c.count;
}

class SyncStatsHalfWidthTest : public ::testing::TestWithParam<half_width_case>
{
};

// Catches a half width whose spread is divided by anything but count - 1, scaled by anything
// but the table's t for the count, or taken from the wrong moments. Increments of +2 and -2 in
// turn; the figures are s x t(count) worked out by hand from the sums, with the t values of
// the table (63.656, 9.92482, 4.60393, 4.03212, 3.68696 for 8, 3.16922, 2.959605 for 21,
// 2.74999, 2.6985771 for 60, 2.62589, 2.6254 for 150, 2.57584).
TEST_P(SyncStatsHalfWidthTest, HalfWidthIsSpreadTimesStudentT)
{
    sync_stats s;
    add_alternating(s, GetParam().count, 8);
    ASSERT_EQ(s.count(), GetParam().count);
    EXPECT_NEAR(s.half_width(), GetParam().half_width, 1e-9 * GetParam().half_width);
}

INSTANTIATE_TEST_SUITE_P(Table, SyncStatsHalfWidthTest,
                         ::testing::ValuesIn(std::vector<half_width_case>{
                             {2, 63.656},
                             {3, 11.460194997317164},
                             {5, 4.1178801774602425},
                             {6, 3.2368769555359993},
                             {8, 2.5836921122964434},
                             {11, 1.9111115669254801},
                             {21, 1.2916775180637883},
                             {31, 0.9878255690412214},
                             {60, 0.6966712014432284},
                             {101, 0.5225716414801017},
                             {150, 0.4287164334200088},
                             {6000, 0.06650790189275789},
                         }),
                         [](const auto& info) {
                             return "Count" + std::to_string(info.param.count);
                         });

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

// A sequence of statistics fed one after another to a fresh mapper: each but the last is
// promoted when its last sample arrives; the last sample of the last one is the decision.
struct decision_case
{
    const char* name;
    // (samples, E) per statistic: increments of +E/4 and -E/4 in turn.
    std::vector<std::pair<std::uint32_t, std::int64_t>> statistics;
    bool accepted;
    bool promoted;
};

void PrintTo(const decision_case& c, std::ostream* os)
{
    *os << c.name;
}

class ClockSyncDecisionTest : public ::testing::TestWithParam<decision_case>
{
  protected:
    bool feed(std::uint32_t count, std::int64_t e)
    {
        constexpr std::int64_t origin = 5000000;
        bool accepted = false;
        for (std::uint32_t k = 0; k < count; ++k) {
            mapper_.now += 100;
            const std::int64_t d = k == 0 ? 0 : (k % 2 ? e : -e) * std::int64_t(k);
            std::uint32_t value = std::uint32_t(origin + d - mapper_.now);
            accepted = mapper_.sync_clock(&value);
        }
        return accepted;
    }
    fake_clock_mapper<position_mapper_v1> mapper_;
};

// Catches a decision between two statistics that drops the "current half width at most 1.0"
// rule, compares anything but the two half widths (best at least current promotes), or rests
// on half widths with the wrong t or divisor. Half widths of each row, from the table above
// and worked out alike: 101 samples E 1: 0.0653; E 27: 1.7637; E 30: 1.9596; E 1000: 65.3;
// 11 samples E 4: 0.9556; E 5: 1.1944; E 8: 1.9111.
TEST_P(ClockSyncDecisionTest, AcceptsAndPromotesAsTheHalfWidthsSay)
{
    const decision_case& c = GetParam();
    for (std::size_t i = 0; i + 1 < c.statistics.size(); ++i) {
        ASSERT_TRUE(feed(c.statistics[i].first, c.statistics[i].second)) << "statistic " << i;
        ASSERT_EQ(mapper_.best().count(), c.statistics[i].first) << "statistic " << i;
    }
    const auto [count, e] = c.statistics.back();
    ASSERT_FALSE(feed(count - 1, e)) << "decided before its last sample";
    EXPECT_EQ(feed(1, e), c.accepted);
    EXPECT_EQ(mapper_.best().count(),
              c.promoted ? count : c.statistics[c.statistics.size() - 2].first);
    EXPECT_EQ(mapper_.current().count(), c.promoted ? 0u : count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockSyncDecisionTest,
    ::testing::ValuesIn(std::vector<decision_case>{
        {"CurrentWithinOnePromotedOverABetterBest", {{101, 1}, {11, 4}}, true, true},
        {"CurrentJustOverOneAndWorseThanBestRefused", {{101, 1}, {11, 5}}, false, false},
        {"BestNoBetterThanCurrentPromotes", {{101, 30}, {11, 8}}, true, true},
        {"BestSomewhatBetterThanCurrentRefuses", {{101, 27}, {11, 8}}, false, false},
        {"EqualHalfWidthsPromote", {{101, 1000}, {11, 8}, {11, 8}}, true, true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
