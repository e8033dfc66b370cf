#include <atomic>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "runtime/clonable_cmd.h"
#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/test_grabber.h"
#include "station/acquisition/grabbers/tests/track_ring_fixture.h"
#include "station/core/log/log_clock.h"
#include "station/core/log/system_logger_imp.h"

namespace {

// A vehicle that starts at position 0 and moves 128 positions per frame: the hysteresis first
// hands out two lines, then 128 per frame, so 126 lines of every acquisition stay untracked
// and a position's distance d lands on ring line d + 126.
constexpr std::uint32_t forward_bad_lines = 126;

std::uint32_t position_of_line(std::uint32_t line, std::uint32_t ppi)
{
    const std::uint32_t step = ppi / 16;
    EXPECT_EQ((line - forward_bad_lines) % step, 0u) << "line " << line << " has no position";
    return (line - forward_bad_lines) / step;
}

using TestGrabberTest = track_ring_fixture;

// Rows of a cut: first..last hold lines from first_line; a first_line of 0 means 192.
struct row_span
{
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t first_line;
};

struct cut_case
{
    std::string name;
    std::uint32_t ppi;
    std::uint32_t frames;
    std::uint32_t start_line;
    bool result;
    std::vector<row_span> rows; // empty: the image is untouched
};

const cut_case cut_cases[] = {
    {"StoredWithItsMargin", 96, 98, 10128, true, {{0, 2303, 10128}}},
    {"NotCompletelyStored", 96, 97, 10128, false, {}},
    {"RunsOverTheRingEnd", 96, 5409, 690000, true, {{0, 1199, 690000}, {1200, 2303, 691200}}},
    {"EndsExactlyOnTheRingSize", 96, 5401, 688896, true, {{0, 2303, 688896}}},
    {"WrapEndsOnTheRingSize", 16, 902, 112896, true, {{0, 2303, 112896}}},
    {"PartlyOverwritten", 96, 5500, 12000, false, {{0, 799, 0}, {800, 2303, 12800}}},
    {"WhollyOverwritten", 96, 5500, 10002, false, {{0, 2303, 0}}},
    {"PartlyOverwrittenAndWrapped",
     96,
     10795,
     690000,
     false,
     {{0, 559, 0}, {560, 1199, 690560}, {1200, 2303, 691200}}},
    {"EndOnNewest", 16, 100, 10495, true, {{0, 2303, 10495}}},
    {"EndOneAfterNewest", 16, 100, 10496, false, {}},
    {"EndOnOldest", 16, 1000, 10496, false, {{0, 2303, 0}}},
    {"EndOneAfterOldest", 16, 1000, 10497, false, {{0, 2302, 0}, {2303, 2303, 12800}}},
};

void PrintTo(const cut_case& c, std::ostream* os)
{
    *os << c.name;
}

class TestGrabberCutTest : public track_ring_fixture, public testing::WithParamInterface<cut_case>
{
};

// Catches cuts that take the wrong ring lines, lose the wrap, misplace the rows of a partly
// overwritten stretch or report a cut as complete when it is not.
TEST_P(TestGrabberCutTest, RowsHoldTheRingLines)
{
    const cut_case& c = GetParam();
    make_ring(c.ppi);
    feed(c.frames);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 9;
    EXPECT_EQ(ring_->extract(position_of_line(c.start_line, c.ppi), &image, &status), c.result);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(image.width(), 512u);
    ASSERT_EQ(image.height(), 2304u);
    if (c.rows.empty()) {
        EXPECT_TRUE(rows_are(image, 0, 2303, sentinel_value));
    }
    for (const row_span& span : c.rows) {
        if (span.first_line == 0) {
            EXPECT_TRUE(rows_are(image, span.first, span.last, test_grabber::lost_value));
        } else {
            EXPECT_TRUE(rows_hold(image, span.first, span.last, span.first_line));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Geometry, TestGrabberCutTest, testing::ValuesIn(cut_cases),
                         [](const auto& info) { return info.param.name; });

// A new ring after reset holds nothing: no positions, nothing ready.
TEST_F(TestGrabberTest, NewRingHoldsNothing)
{
    make_ring(96);
    EXPECT_EQ(ring_->ring_frames(), 5400u);
    EXPECT_EQ(ring_->ring_lines(), 691200u);
    EXPECT_EQ(ring_->frame_count(), 0u);
    std::uint32_t first = 5;
    std::uint32_t last = 5;
    ring_->positions(&first, &last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
    EXPECT_FALSE(ring_->range_ready(0, 2304));
    EXPECT_FALSE(ring_->range_ready(1000, 2304));
}

// Catches positions counted from the wrong frames once the ring has wrapped.
TEST_F(TestGrabberTest, PositionsAfterTheRingWrapped)
{
    make_ring(96);
    feed(5401);
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    ring_->positions(&first, &last);
    EXPECT_EQ(first, 22u);
    EXPECT_EQ(last, 115221u);
    EXPECT_EQ(ring_->oldest_slot(), 1u);
    EXPECT_EQ(ring_->next_slot(), 1u);
}

// Catches a ring that is not a whole number of frames: at PPI 98 the line arithmetic and the
// frame slots would disagree after the wrap.
TEST_F(TestGrabberTest, RingHoldsWholeFramesForAnyPpi)
{
    make_ring(98);
    EXPECT_EQ(ring_->ring_frames(), 98u * 7200 / 128);
    EXPECT_EQ(ring_->ring_lines(), ring_->ring_frames() * 128);
}

// Status 1 (passed before the last reversal) and 2 (not reached) must leave the image as the
// caller made it.
TEST_F(TestGrabberTest, TrackerRefusalsLeaveTheImageUntouched)
{
    make_ring(16);
    feed(60);
    feed(30, -128);
    feed(10);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 0;
    EXPECT_FALSE(ring_->extract(1000, &image, &status));
    EXPECT_EQ(status, 1u);
    EXPECT_FALSE(ring_->extract(100000, &image, &status));
    EXPECT_EQ(status, 2u);
    EXPECT_TRUE(rows_are(image, 0, 2303, sentinel_value));
}

// An image of 0 rows would make the paste divide by zero; it must fail and stay as it is.
TEST_F(TestGrabberTest, ImageWithoutRowsFails)
{
    make_ring(16);
    feed(100);
    mem_buf_proxy image;
    image.resize({512, 0});
    std::uint32_t status = 9;
    EXPECT_FALSE(ring_->extract(100, &image, &status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(image.width(), 512u);
    EXPECT_EQ(image.height(), 0u);
}

// With simulation on every stored frame reads 64, the count still advances and the tracker
// is not fed by the frames.
TEST_F(TestGrabberTest, SimulatedFramesRead64)
{
    make_ring(16);
    ring_->set_simulation(1);
    feed(40);
    EXPECT_EQ(ring_->frame_count(), 40u);
    EXPECT_FALSE(ring_->tracker()->is_started());
    ring_->poll_position();
    ASSERT_TRUE(ring_->tracker()->is_started());
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 9;
    EXPECT_TRUE(ring_->extract(100, &image, &status));
    EXPECT_TRUE(rows_are(image, 0, 2303, test_grabber::simulated_value));
}

// A new ring simulates until its first reset; a reset forgets every frame and ends the
// simulation, so the next frames are stored and tracked.
TEST_F(TestGrabberTest, ResetForgetsFramesAndEndsSimulation)
{
    encoder_settings::global().set_ppi(16);
    ring_ = std::make_unique<test_grabber>();
    ring_->set_ppi(16);
    feed(30);
    EXPECT_EQ(ring_->frame_count(), 30u);
    EXPECT_FALSE(ring_->tracker()->is_started());
    ring_->reset();
    EXPECT_EQ(ring_->frame_count(), 0u);
    std::uint32_t first = 1;
    std::uint32_t last = 1;
    ring_->positions(&first, &last);
    EXPECT_EQ(last, 0u);
    // The chain programs the trigger again at each start, so the encoder starts from 0.
    camera_trigger_2().configure(128, 10);
    feed(30);
    EXPECT_TRUE(ring_->tracker()->is_started());
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 9;
    EXPECT_TRUE(ring_->extract(500, &image, &status));
    EXPECT_TRUE(rows_hold(image, 0, 2303, 30 * 128 + 500 + forward_bad_lines));
}

// Catches a stopped vehicle counting one tracked line per frame: every later image would
// shift by a line per stopped frame. Stopped frames must all count as untracked.
TEST_F(TestGrabberTest, StoppedFramesShiftLaterImagesByWholeFrames)
{
    make_ring(16);
    feed(40);
    feed(10, 0);
    feed(60);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 0;
    const std::uint32_t position = 9000;
    ASSERT_TRUE(ring_->extract(position, &image, &status));
    // Position 9000 was passed 10 frames later than a vehicle without stop would have.
    EXPECT_TRUE(rows_hold(image, 0, 2303, position + forward_bad_lines + 10 * 128));
}

// What the vehicle does between two cuts of a stretch it has passed.
struct pause_case
{
    std::string name;
    std::uint32_t frames;
    std::vector<std::int32_t> moves; // repeated over the frames
};

const pause_case pause_cases[] = {
    {"StandsOneFrame", 1, {0}},
    {"StandsTwentyFrames", 20, {0}},
    {"StandsFourHundredFrames", 400, {0}},
    {"RocksInsideTheDeadBand", 40, {64, -64}},
    {"CreepsInsideTheDeadBand", 7, {16}},
};

void PrintTo(const pause_case& c, std::ostream* os)
{
    *os << c.name;
}

class TestGrabberPauseTest : public track_ring_fixture,
                             public testing::WithParamInterface<pause_case>
{
};

// Catches lines stored while the vehicle stands or rocks moving a stretch passed before:
// the cut after the pause, and after the vehicle has gone on, must be the cut before it.
TEST_P(TestGrabberPauseTest, StretchPassedBeforeIsCutAlike)
{
    const pause_case& c = GetParam();
    make_ring(96);
    feed(200);
    const std::uint32_t start = 3000;
    mem_buf_proxy before;
    sentinel(before);
    std::uint32_t status = 9;
    ASSERT_TRUE(ring_->extract(start, &before, &status));
    ASSERT_TRUE(rows_hold(before, 0, 2303, 6 * start + forward_bad_lines));
    for (std::uint32_t i = 0; i < c.frames; ++i) {
        feed(1, c.moves[i % c.moves.size()]);
    }
    const auto same_cut = [&](const char* when) {
        mem_buf_proxy after;
        sentinel(after);
        EXPECT_TRUE(ring_->range_ready(start, 2304)) << when;
        EXPECT_TRUE(ring_->still_available(start)) << when;
        ASSERT_TRUE(ring_->extract(start, &after, &status)) << when;
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(std::memcmp(after.data(), before.data(), 512 * 2304), 0)
            << when << ": row 0 holds line " << tag_at(after, 0) << ", before "
            << tag_at(before, 0);
    };
    same_cut("after the pause");
    feed(30);
    same_cut("once the vehicle went on");
}

INSTANTIATE_TEST_SUITE_P(Pauses, TestGrabberPauseTest, testing::ValuesIn(pause_cases),
                         [](const auto& info) { return info.param.name; });

class TestGrabberTurnTest : public track_ring_fixture,
                            public testing::WithParamInterface<std::tuple<int, bool>>
{
};

// Catches a turn counted twice (by the tracker's distance and again by the lines the
// hysteresis never hands out at a turn), which moves every later cut on for good: after n
// back-and-forths a stretch passed after the last turn must lie as far behind the line the
// camera took at its first end as in forward travel, to the line, and the deferral checks
// must see the same lines as the cut. Also when the vehicle turns back once more and the
// stretch is taken from its far end first.
TEST_P(TestGrabberTurnTest, StretchAfterTheLastTurnKeepsTheForwardLag)
{
    const auto [back_and_forths, then_back] = GetParam();
    make_ring(16);
    feed(40);
    for (int i = 0; i < back_and_forths; ++i) {
        feed(5, -128);
        feed(8, 128);
    }
    // In forward travel from the start position p lands on ring line p + 126, and the camera
    // took it on line p - 1.
    const std::int64_t forward_lag = forward_bad_lines + 1;
    std::uint32_t start = 0;
    std::int32_t first_end = 0;
    if (then_back) {
        // Far enough back that the stretch was not passed on the way out.
        const auto turn = static_cast<std::int32_t>(vehicle_.position());
        feed(3, -128);
        ASSERT_FALSE(ring_->tracker()->is_forward());
        first_end = turn - 3 * 128 - 37;
        start = static_cast<std::uint32_t>(first_end - 2304);
    } else {
        const auto turn =
            static_cast<std::int32_t>(back_and_forths > 0 ? vehicle_.position() - 8 * 128 : 0);
        start = static_cast<std::uint32_t>(turn + 3 * 128 + 37);
        first_end = static_cast<std::int32_t>(start);
    }
    mem_buf_proxy image;
    std::uint32_t status = 0;
    bool served = false;
    for (int frame = 0; frame < 60 && !served; ++frame) {
        sentinel(image);
        const bool ready = ring_->range_ready(start, 2304);
        served = ring_->extract(start, &image, &status);
        EXPECT_EQ(served, ready) << "after " << frame << " more frames";
        EXPECT_TRUE(ring_->still_available(start));
        if (!served) {
            feed(1, then_back ? -128 : 128);
        }
    }
    ASSERT_TRUE(served);
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(rows_hold(image, 0, 2303, tag_at(image, 0)));
    EXPECT_EQ(tag_at(image, 0) - vehicle_.line_taken_at(first_end), forward_lag);
}

INSTANTIATE_TEST_SUITE_P(BackAndForths, TestGrabberTurnTest,
                         testing::Combine(testing::Range(0, 9), testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "ThenBack" : "");
                         });

// Catches a stop after a stretch was passed making the stretch look younger than it is, so
// that a request for it would wait on after the ring has dropped it: the half ring counts
// from the line that holds it.
TEST_F(TestGrabberTest, StillAvailableCountsFromTheLineThatHoldsTheStretch)
{
    make_ring(16);
    feed(560);
    feed(100, 0);
    feed(340);
    // Newest line 127,999; half a ring at PPI 16 is 57,600 lines; before the stop position
    // p lies on line p + 126.
    const std::uint32_t limit = 127999 - 57600 - 512 - forward_bad_lines;
    EXPECT_TRUE(ring_->still_available(limit));
    EXPECT_FALSE(ring_->still_available(limit - 1));
}

// Catches a position that goes through a 32-bit float: 2^24 + 1 would be looked up as 2^24
// and pass a check that the real start fails.
TEST_F(TestGrabberTest, StartPositionsPast2To24AreExact)
{
    make_ring(16);
    board().move_encoder((1 << 24) + 2304);
    ring_->poll_position();
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 9;
    EXPECT_FALSE(ring_->extract((1u << 24) + 1, &image, &status));
    EXPECT_EQ(status, 2u);
    EXPECT_FALSE(ring_->extract(1u << 24, &image, &status));
    EXPECT_EQ(status, 0u);
}

// The line scale multiplies the start position before the lookup, truncating.
TEST_F(TestGrabberTest, LineScaleHalvesTheStart)
{
    make_ring(16);
    feed(100);
    ring_->set_line_scale(0.5f);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 0;
    ASSERT_TRUE(ring_->extract(1001, &image, &status));
    EXPECT_TRUE(rows_hold(image, 0, 2303, 500 + forward_bad_lines));
}

// Catches range_ready taking a distance of -1 (a position not in the current run) as a huge
// unsigned number that wraps to a stretch long since stored.
TEST_F(TestGrabberTest, RangeReadyOnlyForStoredStretches)
{
    make_ring(16);
    feed(100);
    const std::uint32_t on_newest = position_of_line(10495, 16);
    EXPECT_TRUE(ring_->range_ready(on_newest, 2304));
    EXPECT_FALSE(ring_->range_ready(on_newest + 1, 2304));
    EXPECT_FALSE(ring_->range_ready(200000, 2304));
    feed(900);
    // Partly overwritten: ready, the cut decides what is left.
    EXPECT_TRUE(ring_->range_ready(position_of_line(10497, 16), 2304));
    EXPECT_FALSE(ring_->range_ready(position_of_line(10496, 16), 2304));
}

// A stretch is worth waiting for while its start lies no more than half a ring plus 512 lines
// behind the newest line.
TEST_F(TestGrabberTest, StillAvailableUpToHalfARingBehind)
{
    make_ring(16);
    feed(1000);
    // Newest line 127,999; half a ring at PPI 16 is 57,600 lines.
    const std::uint32_t limit = 127999 - 57600 - 512 - forward_bad_lines;
    EXPECT_TRUE(ring_->still_available(limit));
    EXPECT_FALSE(ring_->still_available(limit - 1));
    EXPECT_TRUE(ring_->still_available(200000));
}

// Catches a backward cut that runs from the requested start towards lower positions, so the
// served image would not hold the stretch [start, start + 384 units]. Rows must stay in the
// order the lines were taken, and the deferral checks must see the same lines as the cut.
TEST_F(TestGrabberTest, BackwardTravelCutsTheRequestedStretch)
{
    make_ring(16);
    feed(100);
    const auto reversal_frames = static_cast<std::uint32_t>(fed_);
    std::vector<std::int32_t> position_after;
    for (std::uint32_t i = 0; i < fed_; ++i) {
        position_after.push_back(static_cast<std::int32_t>((i + 1) * 128));
    }
    // Until the tracker has seen the turn the stretch is the one passed forward.
    for (int i = 0; i < 3; ++i) {
        feed(1, -128);
        position_after.push_back(position_after.back() - 128);
    }
    ASSERT_FALSE(ring_->tracker()->is_forward());
    const std::uint32_t start = 6000;
    mem_buf_proxy image;
    std::uint32_t status = 0;
    bool served = false;
    for (std::uint32_t i = 0; i < 60 && !served; ++i) {
        const bool ready = ring_->range_ready(start, 2304);
        EXPECT_TRUE(ring_->still_available(start));
        sentinel(image);
        served = ring_->extract(start, &image, &status);
        EXPECT_EQ(served, ready) << "after " << i << " backward frames";
        if (!served) {
            EXPECT_TRUE(rows_are(image, 0, 2303, sentinel_value));
        }
        feed(1, -128);
        position_after.push_back(position_after.back() - 128);
    }
    ASSERT_TRUE(served);
    ASSERT_TRUE(rows_hold(image, 0, 2303, tag_at(image, 0)));
    // Every line was taken in backward travel, between the far end and the start (the bad
    // lines of the turn and the hysteresis lag move it by less than four frames).
    const auto taken_at = [&](std::uint32_t row) {
        return position_after[tag_at(image, row) / 128];
    };
    EXPECT_GE(tag_at(image, 0) / 128, reversal_frames);
    EXPECT_NEAR(taken_at(0), start + 2304, 512);
    EXPECT_NEAR(taken_at(2303), start, 512);
}

// Catches a frame-scale or ring size that ignores the reduction factor: with factor 2 each
// ring line covers two encoder positions, the ring holds 600 feet at 48 lines per inch, and
// a 1152-row image covers 2304 positions.
TEST_F(TestGrabberTest, ReductionFactorTwoCoversTwoPositionsPerLine)
{
    make_ring(32, 2);
    EXPECT_EQ(ring_->ring_lines(), 16u * 7200);
    feed(30, 256);
    mem_buf_proxy image;
    image.resize({512, 1152});
    std::uint32_t status = 9;
    // Position 100 (1/16 inch) is encoder position 200. The hysteresis hands out 128
    // positions for the first frame and 256 for every later one, so 128 positions (64 lines)
    // stay untracked: the cut starts at distance 328, ring line 164.
    ASSERT_TRUE(ring_->extract(100, &image, &status));
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(rows_hold(image, 0, 1151, (200 + 128) / 2));
    // 30 frames of 256 positions: 3840 sixteenths of an inch.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    ring_->positions(&first, &last);
    EXPECT_EQ(last, 3840u);
    // Newest distance 7679: a stretch ending at 2 x 2600 + 128 + 2304 = 7632 is stored, one
    // ending at 7680 is not.
    EXPECT_TRUE(ring_->range_ready(2600, 1152));
    EXPECT_FALSE(ring_->range_ready(2624, 1152));
}

// When the ring memory cannot be obtained every operation stays callable: frames are
// dropped, every cut fails and nothing is written through a null ring.
TEST_F(TestGrabberTest, RingWithoutMemoryDropsFramesAndFailsCuts)
{
    make_ring(2000000000);
    EXPECT_EQ(ring_->ring_frames(), 0u);
    feed(5);
    EXPECT_EQ(ring_->frame_count(), 0u);
    board().move_encoder(100000);
    ring_->poll_position();
    mem_buf_proxy image;
    sentinel(image, 16);
    std::uint32_t status = 9;
    EXPECT_FALSE(ring_->extract(0, &image, &status));
    EXPECT_TRUE(rows_are(image, 0, 15, sentinel_value));
    EXPECT_FALSE(ring_->still_available(0));
    EXPECT_FALSE(ring_->range_ready(0, 16));
    std::uint32_t first = 1;
    std::uint32_t last = 1;
    ring_->positions(&first, &last);
    EXPECT_EQ(last, 0u);
}

class counting_cmd : public clonable_cmd
{
  public:
    explicit counting_cmd(std::atomic<int>* runs) : runs_(runs) {}
    bool do_cmd() override
    {
        ++*runs_;
        return true;
    }
    clonable_cmd* clone() const override { return new counting_cmd(*this); }

  private:
    std::atomic<int>* runs_;
};

// The frame command runs once after every stored frame, as a clone of what was given.
TEST_F(TestGrabberTest, FrameCommandRunsAfterEveryFrame)
{
    make_ring(16);
    std::atomic<int> runs{0};
    {
        counting_cmd command(&runs);
        ring_->set_frame_command(command);
    }
    feed(3);
    EXPECT_EQ(runs, 3);
}

class fixed_log_clock : public log_clock
{
  public:
    log_time now() const override { return {2026, 12, 18, 10, 0, 0, 0}; }
};

// A session log in a folder of its own, with debug records on.
class TestGrabberDebugTest : public track_ring_fixture
{
  protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        track_ring_fixture::SetUp();
        log_.emplace(folder_.string() + "/", clock_);
        log_->object().set_debug(true);
    }
    void TearDown() override
    {
        track_ring_fixture::TearDown();
        log_.reset();
    }

    std::size_t records() { return log_->object().queued_lines(); }

    scoped_test_folder scratch_{"kelvane_grabber_log"};
    const std::filesystem::path folder_ = scratch_.path();
    fixed_log_clock clock_;
    std::optional<locked_global<system_logger_imp>> log_;
};

// Catches a debug record written on every cut, or counted on cuts the tracker refused: the
// first passing cut and then every 51st writes one.
TEST_F(TestGrabberDebugTest, RecordEvery51stPassingCut)
{
    make_ring(16);
    ring_->set_debug_log(1);
    feed(100);
    mem_buf_proxy image;
    image.resize({512, 2304});
    std::uint32_t status = 0;
    std::vector<int> recorded;
    for (int cut = 1; cut <= 103; ++cut) {
        const std::size_t before = records();
        ring_->extract(100000, &image, &status);
        ASSERT_EQ(status, 2u);
        ASSERT_EQ(records(), before);
        ring_->extract(100, &image, &status);
        ASSERT_EQ(status, 0u);
        if (records() != before) {
            recorded.push_back(cut);
        }
    }
    EXPECT_EQ(recorded, (std::vector<int>{1, 52, 103}));
}

// A frame thread and a cutting thread through the proxy: every cut that succeeds must hold
// consecutive lines, never a half-stored frame.
TEST_F(TestGrabberTest, FramesAndCutsThroughTheProxy)
{
    make_ring(16);
    proxy_grabber proxy;
    proxy.set_target(ring_.get());
    std::atomic<bool> done{false};
    std::thread frames([&] {
        feed(2000, 128, &proxy);
        done = true;
    });
    int served = 0;
    bool consecutive = true;
    mem_buf_proxy image;
    image.resize({512, 2304});
    const auto cut = [&] {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        proxy.positions(&first, &last);
        std::uint32_t status = 0;
        if (last > 4000 && proxy.extract(last - 4000, &image, &status)) {
            ++served;
            consecutive = consecutive && rows_hold(image, 0, 2303, tag_at(image, 0));
        }
    };
    while (!done) {
        cut();
    }
    frames.join();
    cut();
    EXPECT_GE(served, 1);
    EXPECT_TRUE(consecutive);
}

} // namespace
