#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "station/acquisition/positions/pos_hyster.h"
#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/acquisition/trigger/tests/trigger_fixture.h"
#include "station/core/geometry/encoder_settings.h"

namespace {

// One camera's pair on a running simulated board; the vehicle is moved to absolute positions.
class PosHysterFixture : public trigger_fixture
{
  protected:
    void SetUp() override
    {
        trigger_fixture::SetUp();
        encoder_settings::global().set_standard(true);
        camera_trigger_2().configure(128, 10);
        hyster_.set_tracker(&tracker_);
    }

    void move_to(std::int32_t position)
    {
        board().move_encoder(position - position_);
        position_ = position;
    }

    VTracker tracker_;
    PosHyster hyster_;

  private:
    std::int32_t position_ = 0;
};

struct frame
{
    std::int32_t position;
    std::uint32_t line_count;
    line_segment safe_lines;
    std::int32_t safe_position;
};

struct frame_case
{
    std::string name;
    std::vector<frame> frames;
};

class PosHysterFrameTest : public PosHysterFixture, public testing::WithParamInterface<frame_case>
{
};

// Catches safe ranges that overlap or leave gaps between frames, a dead band that does not hold
// still, and a reversal that hands out lines on the wrong side.
TEST_P(PosHysterFrameTest, SafeRanges)
{
    std::size_t i = 0;
    for (const frame& f : GetParam().frames) {
        move_to(f.position);
        std::uint32_t sum = 0;
        EXPECT_EQ(hyster_.update(&sum, f.line_count), f.safe_lines) << "frame " << i;
        EXPECT_EQ(hyster_.safe_position(), f.safe_position) << "frame " << i;
        ++i;
    }
}

const std::vector<frame_case> frame_cases = {
    {"DeadBandAtStandstill",
     {{100, 100, {}, 0}, {-128, 200, {}, 0}, {127, 300, {}, 0}, {0, 400, {}, 0}}},
    {"ForwardTravel",
     {{300, 1280, {981, 1152}, 172},
      {400, 1380, {}, 172},
      {600, 1580, {1153, 1452}, 472},
      {727, 1707, {}, 472},
      {728, 1708, {1453, 1580}, 600}}},
    {"ForwardThenBack",
     {{300, 1280, {981, 1152}, 172},
      {600, 1580, {1153, 1452}, 472},
      {480, 1600, {}, 472},
      {300, 1750, {1579, 1622}, 428}}},
    {"ReversalSwapsEnds",
     {{300, 1280, {981, 1152}, 172},
      {600, 1580, {1153, 1452}, 472},
      {450, 1600, {1472, 1579}, 471}}},
    {"BackwardTravel", {{-300, 1280, {981, 1152}, -172}, {-600, 1580, {1153, 1452}, -472}}},
    {"NoLineCountKeepsAnchor",
     {{300, 1280, {981, 1152}, 172}, {600, PosHyster::no_line_count, {1153, 1280}, 300}}},
};

INSTANTIATE_TEST_SUITE_P(Table, PosHysterFrameTest, testing::ValuesIn(frame_cases),
                         [](const auto& info) { return info.param.name; });

// Where a steady run begins: the vehicle is taken there by position polls alone, and the
// line count starts at the given value.
struct steady_case
{
    std::string name;
    std::int64_t start_position;
    std::uint64_t start_line_count;
    std::int32_t move; // per frame of 128 lines
};

void PrintTo(const steady_case& c, std::ostream* os)
{
    *os << c.name;
}

class PosHysterSteadyTest : public PosHysterFixture, public testing::WithParamInterface<steady_case>
{
};

// Catches the dead band, the safe position or the anchor compared in 32 bits: once the
// position or the line count wraps, the window seems to lie on the other side of the vehicle
// (it would hold still, or hand out lines backwards), and the first line of a range is
// raised to 0 as if the lines stored were negative.
TEST_P(PosHysterSteadyTest, RangesFollowOnAcrossTheWraps)
{
    const steady_case& c = GetParam();
    std::int64_t position = 0;
    while (position != c.start_position) {
        constexpr std::int64_t most = std::int64_t{1} << 30;
        const std::int64_t move = std::clamp(c.start_position - position, -most, most);
        board().move_encoder(static_cast<std::int32_t>(move));
        position += move;
        ASSERT_TRUE(hyster_.poll_direction());
    }
    std::uint64_t line_count = c.start_line_count;
    std::uint32_t sum = 0;
    std::optional<std::int32_t> handed_last;
    int ranges = 0;
    for (int frame = 0; frame < 40; ++frame) {
        board().move_encoder(c.move);
        position += c.move;
        line_count += 128;
        const line_segment range = hyster_.update(&sum, static_cast<std::uint32_t>(line_count));
        // Backward the dead band lets every other frame go by.
        if (range.is_point()) {
            continue;
        }
        // The first range after the polls starts where the run of lines began.
        if (handed_last) {
            ++ranges;
            EXPECT_EQ(range.first(), static_cast<std::int32_t>(*handed_last + 1u))
                << "frame " << frame;
            EXPECT_EQ(range.last(), static_cast<std::int32_t>(line_count - 128))
                << "frame " << frame;
            const std::int64_t behind = c.move > 0 ? position - 128 : position + 128;
            EXPECT_EQ(hyster_.safe_position(), static_cast<std::int32_t>(behind))
                << "frame " << frame;
        }
        handed_last = range.last();
    }
    EXPECT_GE(ranges, 18);
    EXPECT_EQ(tracker_.is_forward(), c.move > 0);
}

constexpr std::int64_t two_to_31 = std::int64_t{1} << 31;
constexpr std::int64_t two_to_32 = std::int64_t{1} << 32;

const std::vector<steady_case> steady_cases = {
    {"ForwardPositionPast2To31", two_to_31 - 2000, 0, 128},
    {"BackwardPositionPastMinus2To31", -two_to_31 + 2000, 0, -128},
    {"ForwardPositionPast2To32", two_to_32 - 2000, 0, 128},
    {"LineCountPast2To31", 0, two_to_31 - 2048, 128},
    {"LineCountPast2To32", 0, two_to_32 - 2048, 128},
    {"BothPast2To31", two_to_31 - 2000, two_to_31 - 2048, 128},
};

INSTANTIATE_TEST_SUITE_P(Table, PosHysterSteadyTest, testing::ValuesIn(steady_cases),
                         [](const auto& info) { return info.param.name; });

class PosHysterTest : public PosHysterFixture
{
};

// Catches the tracker fed while the position stays inside the dead band.
TEST_F(PosHysterTest, DeadBandDoesNotFeedTracker)
{
    move_to(120);
    std::uint32_t sum = 0;
    EXPECT_EQ(hyster_.update(&sum, 50), line_segment());
    EXPECT_EQ(sum, 120u);
    EXPECT_FALSE(tracker_.is_started());
}

// Catches a failed counter read (which reads as 3) taken as a position: the false jump back
// and forth would record two reversals and corrupt every later position of the run.
TEST_F(PosHysterTest, FailedReadIsSkipped)
{
    std::uint32_t sum = 0;
    move_to(300);
    ASSERT_EQ(hyster_.update(&sum, 1280), line_segment(981, 1152));
    move_to(600);
    board().fail_reads(7, 1);
    EXPECT_EQ(hyster_.update(&sum, 1580), line_segment());
    EXPECT_TRUE(tracker_.is_forward());
    EXPECT_EQ(hyster_.safe_position(), 172);
    board().fail_reads(7, 1);
    EXPECT_TRUE(hyster_.poll_direction());
    EXPECT_TRUE(tracker_.is_forward());
    EXPECT_EQ(tracker_.current_line(), 50u) << "still at 300";

    EXPECT_EQ(hyster_.update(&sum, 1580), line_segment(1153, 1452));
    EXPECT_EQ(tracker_.line_distance(50), 300) << "no reversal was recorded";
    EXPECT_EQ(tracker_.check_line(1, 0), VTracker::in_run);
}

// Catches a direction poll that does not feed the tracker, or hides a reversal.
TEST_F(PosHysterTest, PollDirectionFollowsVehicle)
{
    move_to(200);
    EXPECT_TRUE(hyster_.poll_direction());
    move_to(260);
    EXPECT_TRUE(hyster_.poll_direction());
    move_to(250);
    EXPECT_FALSE(hyster_.poll_direction());
    EXPECT_FALSE(tracker_.is_forward());
    EXPECT_TRUE(hyster_.poll_direction());
}

// Catches a reset that keeps the window or the safe position of the last run.
TEST_F(PosHysterTest, ResetReturnsToStart)
{
    std::uint32_t sum = 0;
    move_to(300);
    hyster_.update(&sum, 1280);
    hyster_.reset();
    EXPECT_EQ(hyster_.window(), line_segment(-128, 127));
    EXPECT_EQ(hyster_.safe_position(), 0);
    move_to(100);
    EXPECT_EQ(hyster_.update(&sum, 10), line_segment());
}

} // namespace
