#include <algorithm>
#include <atomic>
#include <climits>
#include <ostream>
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
    // The line of a position behind 0 is the host's: -120 / 6 = -20, to 32 bits.
    {"StartsBackwards", 96, {-60, -120}, {true, true}, {60, 120}, false, 0u - 20, {}},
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

// Catches absolute values and differences taken in signed arithmetic (overflow at the limits),
// and the wrap of the 32-bit encoder position taken for a reversal: from -2^31 to 2^31 - 1 is
// one position back, and the distances beyond 32 bits stay exact unwrapped.
TEST(VTrackerTest, ExtremePositionsStayDefined)
{
    VTracker t;
    EXPECT_TRUE(t.update_position(INT_MIN));
    EXPECT_FALSE(t.is_forward());
    EXPECT_EQ(t.interpolate_distance(-100), 100);
    EXPECT_EQ(t.interpolate_distance_64(INT_MIN), 2147483648);
    EXPECT_EQ(t.interpolate_distance(INT_MIN), INT_MIN) << "the low 32 bits of 2^31";
    EXPECT_TRUE(t.update_position(INT_MAX));
    EXPECT_TRUE(t.update_position(INT_MAX - 1));
    EXPECT_EQ(t.travelled(), 2147483650);
    EXPECT_EQ(t.interpolate_distance_64(-100), 100);
    EXPECT_FALSE(t.update_position(INT_MAX));
    EXPECT_TRUE(t.is_forward());
    VTracker copy(t);
    EXPECT_EQ(copy.is_forward(), t.is_forward());
    EXPECT_EQ(copy.current_line(), t.current_line());
    EXPECT_EQ(copy.travelled(), t.travelled());
}

struct run_check
{
    std::int64_t line; // unwrapped; asked for by its low 32 bits
    int state;
    std::int64_t distance; // line_distance_64 (line)
};

struct long_run_case
{
    std::string name;
    std::uint32_t ppi;
    std::vector<std::int64_t> legs; // unwrapped positions travelled to in turn
    std::uint32_t current_line;
    std::vector<run_check> checks;
};

void PrintTo(const long_run_case& c, std::ostream* os)
{
    *os << c.name;
}

class VTrackerLongRunTest : public testing::TestWithParam<long_run_case>
{
};

// Catches the 32-bit encoder position's wrap taken for a reversal, distances that stop at
// 2^31 - 1 or wrap at 2^32, and host lines matched to a stretch 2^32 lines away rather than
// the one nearest the vehicle.
TEST_P(VTrackerLongRunTest, DistancesStayExact)
{
    const long_run_case& c = GetParam();
    VTracker t;
    ASSERT_TRUE(t.set_ppi(c.ppi));
    std::int64_t position = 0;
    std::int64_t travelled = 0;
    for (std::size_t leg = 0; leg < c.legs.size(); ++leg) {
        bool first_move = true;
        while (position != c.legs[leg]) {
            constexpr std::int64_t most = std::int64_t{1} << 28;
            const std::int64_t move = std::clamp(c.legs[leg] - position, -most, most);
            position += move;
            travelled += move < 0 ? -move : move;
            const bool reversal = first_move && leg > 0;
            ASSERT_EQ(t.update_position(static_cast<std::int32_t>(position)), !reversal)
                << "leg " << leg << " at " << position;
            first_move = false;
        }
    }
    EXPECT_EQ(t.travelled(), travelled);
    EXPECT_EQ(t.current_line(), c.current_line);
    for (const run_check& k : c.checks) {
        const auto line = static_cast<std::uint32_t>(k.line);
        EXPECT_EQ(t.check_line(line, 0), k.state) << "line " << k.line;
        EXPECT_EQ(t.line_distance_64(line), k.distance) << "line " << k.line;
        EXPECT_EQ(t.line_distance(line), static_cast<std::int32_t>(k.distance))
            << "line " << k.line << ": the low 32 bits";
    }
}

constexpr std::int64_t two_to_20 = std::int64_t{1} << 20;
constexpr std::int64_t two_to_30 = std::int64_t{1} << 30;
constexpr std::int64_t two_to_31 = std::int64_t{1} << 31;
constexpr std::int64_t two_to_32 = std::int64_t{1} << 32;

const std::vector<long_run_case> long_run_cases = {
    // PPI 16: a line is an encoder position.
    {"SteadyForwardPast2To31",
     16,
     {two_to_31 + two_to_20},
     static_cast<std::uint32_t>(two_to_31 + two_to_20),
     {{two_to_31 - 100000, VTracker::in_run, two_to_31 - 100000},
      {two_to_31, VTracker::in_run, two_to_31},
      {two_to_31 + 100000, VTracker::in_run, two_to_31 + 100000},
      {two_to_31 + two_to_20 + 1, VTracker::not_reached, -1}}},
    // Line 0 and line 2^32 share their low 32 bits: the one nearest the vehicle is meant.
    {"SteadyForwardPast2To32",
     16,
     {two_to_32 + two_to_20},
     static_cast<std::uint32_t>(two_to_20),
     {{two_to_32 - 1, VTracker::in_run, two_to_32 - 1},
      {0, VTracker::in_run, two_to_32},
      {two_to_32 + 5000, VTracker::in_run, two_to_32 + 5000},
      {two_to_32 + two_to_20 + 1, VTracker::not_reached, -1}}},
    // The encoder never wraps; the travelled distance passes 2^31 at 0 on the way out again.
    {"OutBackAndOutAgain",
     96,
     {two_to_30, 0, two_to_30},
     static_cast<std::uint32_t>(two_to_30 / 6),
     {{100, VTracker::in_run, two_to_31 + 600},
      {two_to_30 / 6 - 1000, VTracker::in_run, two_to_31 + two_to_30 / 6 * 6 - 6000},
      {-1, VTracker::before_run, -1},
      {two_to_30 / 6 + 1000, VTracker::not_reached, -1}}},
    {"SteadyBackwardPastMinus2To31",
     96,
     {-two_to_31 - two_to_20},
     static_cast<std::uint32_t>((-two_to_31 - two_to_20) / 6),
     {{-357913941, VTracker::in_run, 2147483646},
      {-358000000, VTracker::in_run, 2148000000},
      {-358000000 - two_to_20, VTracker::not_reached, -1}}},
    // Host lines wrap at 2^32 lines, six times the encoder's 2^32 positions: a line is
    // found by its encoder position nearest the vehicle.
    {"HostLinesPast2To32",
     96,
     {6 * two_to_32 + 6 * two_to_20},
     static_cast<std::uint32_t>(two_to_20),
     {{two_to_32 - 1, VTracker::in_run, 6 * two_to_32 - 6},
      {two_to_32 + 1000, VTracker::in_run, 6 * two_to_32 + 6000},
      {two_to_32 + two_to_20 + 1, VTracker::not_reached, -1}}},
};

INSTANTIATE_TEST_SUITE_P(Table, VTrackerLongRunTest, testing::ValuesIn(long_run_cases),
                         [](const auto& info) { return info.param.name; });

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
