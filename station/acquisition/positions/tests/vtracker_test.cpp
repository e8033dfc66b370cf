#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/positions/vtracker.h"

namespace {

struct line_check
{
    std::uint32_t line;
    std::uint32_t margin;
    int state;
    std::int32_t distance; // line_distance (line)
};

struct trajectory_case
{
    std::string name;
    std::uint32_t ppi;
    std::vector<std::int32_t> positions;
    std::vector<bool> results;
    std::vector<std::int32_t> distances; // travelled distance after each position
    bool forward;
    std::uint32_t current_line;
    std::vector<line_check> checks;
};

class VTrackerTrajectoryTest : public testing::TestWithParam<trajectory_case>
{
};

// Catches distances that shrink on a reversal, a reversal not reported (or reported twice),
// and check_line answers against the wrong run of travel.
TEST_P(VTrackerTrajectoryTest, DistanceDirectionAndLines)
{
    const trajectory_case& c = GetParam();
    VTracker t;
    ASSERT_TRUE(t.set_ppi(c.ppi));
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
        EXPECT_EQ(t.update_position(c.positions[i]), c.results[i]) << "position " << i;
        // The distance at the current position is the travelled distance itself.
        EXPECT_EQ(t.interpolate_distance(c.positions[i]), c.distances[i]) << "position " << i;
    }
    EXPECT_EQ(t.is_forward(), c.forward);
    EXPECT_EQ(t.current_line(), c.current_line);
    for (const line_check& k : c.checks) {
        EXPECT_EQ(t.check_line(k.line, k.margin), k.state) << "line " << k.line;
        if (k.margin == 0) {
            EXPECT_EQ(t.line_distance(k.line), k.distance) << "line " << k.line;
        }
    }
}

const std::vector<trajectory_case> trajectory_cases = {
    {"ForwardOnly",
     96,
     {100, 110, 120},
     {true, true, true},
     {100, 110, 120},
     true,
     20,
     {{20, 0, VTracker::in_run, 120}, {21, 0, VTracker::not_reached, -1}}},
    {"ReversalKeepsGrowing",
     96,
     {100, 110, 120, 115, 100},
     {true, true, true, false, true},
     {100, 110, 120, 125, 140},
     false,
     16,
     {{20, 0, VTracker::in_run, 120},
      {21, 0, VTracker::before_run, -1},
      {16, 0, VTracker::not_reached, -1},
      {19, 12, VTracker::in_run, 0},
      {17, 12, VTracker::not_reached, 0},
      {17, 0, VTracker::in_run, 138}}},
    {"SecondReversal",
     96,
     {60, 120, 90, 150},
     {true, true, false, false},
     {60, 120, 150, 210},
     true,
     25,
     {{20, 0, VTracker::in_run, 180},
      {14, 0, VTracker::before_run, -1},
      {26, 0, VTracker::not_reached, -1},
      {20, 30, VTracker::in_run, 0},
      {20, 31, VTracker::not_reached, 0}}},
    {"SamePositionTwiceChangesNothing",
     96,
     {60, 60, 120, 120},
     {true, true, true, true},
     {60, 60, 120, 120},
     true,
     20,
     {{10, 0, VTracker::in_run, 60}}},
    {"PpiThirtyTwoStepsTwo",
     32,
     {100, 110, 120, 115},
     {true, true, true, false},
     {100, 110, 120, 125},
     false,
     57,
     {{60, 0, VTracker::in_run, 120},
      {55, 0, VTracker::not_reached, -1},
      {61, 0, VTracker::before_run, -1}}},
    {"StartsBackwards", 96, {-60, -120}, {true, true}, {60, 120}, false, 0xFFFFFF88u / 6, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, VTrackerTrajectoryTest, testing::ValuesIn(trajectory_cases),
                         [](const auto& info) { return info.param.name; });

// Catches a tracker that answers before it has taken any position (the sentinel distance must
// make every line lie before the run), also after a reset.
TEST(VTrackerTest, NoPositionGivesSentinel)
{
    VTracker t;
    EXPECT_EQ(t.check_line(0, 0), VTracker::before_run);
    EXPECT_EQ(t.distance_at_line(7), INT_MIN);
    EXPECT_EQ(t.line_distance(7), -1);
    EXPECT_FALSE(t.is_started());

    t.update_position(100);
    t.update_position(50);
    t.reset();
    EXPECT_EQ(t.distance_at_line(3), INT_MIN);
    EXPECT_EQ(t.check_line(0, 0), VTracker::before_run);
    EXPECT_FALSE(t.is_forward()) << "a reset keeps the direction";
    EXPECT_TRUE(t.update_position(30)) << "the first position after a reset is no reversal";
}

// Catches a PPI below 16 accepted (a step of 0 divides by zero in current_line).
TEST(VTrackerTest, RefusesPpiBelowSixteen)
{
    VTracker t;
    t.update_position(120);
    EXPECT_FALSE(t.set_ppi(15));
    EXPECT_FALSE(t.set_ppi(0));
    EXPECT_EQ(t.current_line(), 20u);
    EXPECT_TRUE(t.set_ppi(16));
    EXPECT_EQ(t.current_line(), 120u);
}

// Catches absolute values and differences taken in signed arithmetic (overflow at the limits)
// and an interpolated distance beyond 32 bits converted without a defined result.
TEST(VTrackerTest, ExtremePositionsStayDefined)
{
    VTracker t;
    EXPECT_TRUE(t.update_position(INT_MIN));
    EXPECT_EQ(t.interpolate_distance(-100), 100);
    EXPECT_EQ(t.interpolate_distance(INT_MIN), INT_MAX) << "2^31 stops at the largest value";
    EXPECT_EQ(t.interpolate_distance(INT_MAX), -INT_MAX);
    EXPECT_FALSE(t.update_position(INT_MAX));
    EXPECT_FALSE(t.update_position(INT_MAX - 1));
    VTracker copy(t);
    EXPECT_EQ(copy.is_forward(), t.is_forward());
    EXPECT_EQ(copy.current_line(), t.current_line());
}

// Catches torn or racy reads of the position and direction by the merger's threads, which read
// them without the grabber's lock (run under TSan).
TEST(VTrackerTest, ReaderThreadSeesConsistentValues)
{
    VTracker t;
    std::atomic<bool> done{false};
    auto read_while = [&](auto check) {
        return std::thread([&, check] {
            while (!done.load())
                check(t.current_line(), t.is_forward());
        });
    };
    std::uint32_t last = 0;
    std::thread reader = read_while([&last](std::uint32_t line, bool forward) {
        EXPECT_TRUE(forward);
        EXPECT_GE(line, last) << "one atomic position is never seen going back";
        last = line;
    });
    for (std::int32_t p = 1; p <= 100000; ++p)
        t.update_position(p);
    done = true;
    reader.join();

    done = false;
    reader = read_while([](std::uint32_t line, bool) {
        EXPECT_GE(line, 8u);
        EXPECT_LE(line, 100000u / 6);
    });
    for (std::int32_t p = 99999; p >= 50; --p)
        t.update_position(p);
    done = true;
    reader.join();
    EXPECT_FALSE(t.is_forward());
    EXPECT_EQ(t.current_line(), 8u);
}

} // namespace
