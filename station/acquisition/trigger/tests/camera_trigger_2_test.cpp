/*
 * Tests the camera_trigger_2 facade from two sides: the views on samples built by hand, and the
 * board operations on the simulated board that trigger_fixture powers up. The board's call log is
 * the evidence for the second group, showing both the order of calls and that none were made.
 * Tests clear the log after their setup so that it holds just the calls under test. The last test
 * runs with no trigger declared at all.
 */
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/acquisition/trigger/tests/trigger_fixture.h"

namespace {

// Fills the two encoder pairs, low half first, and leaves the other values zero: 0x00012345 as c78
// puts 0x2345 in values[6] and 1 in values[7].
counter_sample with_counts(std::uint32_t c78, std::uint32_t c910)
{
    counter_sample s;
    s.values[6] = static_cast<std::uint16_t>(c78);
    s.values[7] = static_cast<std::uint16_t>(c78 >> 16);
    s.values[8] = static_cast<std::uint16_t>(c910);
    s.values[9] = static_cast<std::uint16_t>(c910 >> 16);
    return s;
}

// One row: a sample, the two encoder settings that the views depend on, and the results expected
// under them.
struct view_case
{
    std::string name;
    counter_sample sample;
    bool standard;
    // Sets the divisor of the sixteenths: the rows expect 6 counts per sixteenth at 96 and 2 at
    // 32.
    std::uint32_t ppi;
    std::int32_t position;
    std::uint32_t sum;
    std::int32_t sixteenths_a;
    std::int32_t sixteenths_b;
};

// encoder_settings is process-wide, so each row's changes are undone afterwards; otherwise they
// would leak into later tests.
class CameraTriggerViewTest : public testing::TestWithParam<view_case>
{
  protected:
    void SetUp() override { before_ = encoder_settings::global(); }
    void TearDown() override { encoder_settings::global() = before_; }

  private:
    encoder_settings before_;
};

// Catches forward and backward counts swapped, the Standard setting ignored, sixteenths not
// truncated toward zero and differences that overflow instead of wrapping.
TEST_P(CameraTriggerViewTest, PositionSumAndSixteenths)
{
    const view_case& c = GetParam();
    encoder_settings::global().set_standard(c.standard);
    encoder_settings::global().set_ppi(c.ppi);
    const camera_trigger_2 trigger;
    std::uint32_t sum = 0;
    EXPECT_EQ(trigger.encoder_position(c.sample, &sum), c.position);
    EXPECT_EQ(sum, c.sum);
    EXPECT_EQ(trigger.sixteenths_a(c.sample), c.sixteenths_a);
    EXPECT_EQ(trigger.sixteenths_b(c.sample), c.sixteenths_b);
    // A null sum must be accepted and must not alter the position.
    EXPECT_EQ(trigger.encoder_position(c.sample, nullptr), c.position);
}

// The first two rows share one sample, so only the Standard setting can turn 800 into -800 and
// swap 166 with 33. In the negative row 0xFFFFFFF9 is -7, and -7 / 6 must give -1 where rounding
// down would give -2. In the wrapping row 0x7FFFFFFF - 0x80000000 is 0xFFFFFFFF, read as -1.
const std::vector<view_case> view_cases = {
    {"Standard", with_counts(1000, 200), true, 96, 800, 1200, 166, 33},
    {"Reversed", with_counts(1000, 200), false, 96, -800, 1200, 33, 166},
    {"PpiThirtyTwo", with_counts(1001, 0), true, 32, 1001, 1001, 500, 0},
    {"HighHalves", with_counts(0x00012345, 0x00010000), true, 96, 0x2345, 0x00022345,
     0x00012345 / 6, 0x00010000 / 6},
    {"NegativeCountTruncatesTowardZero", with_counts(0xFFFFFFF9u, 0), true, 96, -7, 0xFFFFFFF9u, -1,
     0},
    {"DifferenceWraps", with_counts(0x7FFFFFFFu, 0x80000000u), true, 96, -1, 0xFFFFFFFFu,
     INT_MAX / 6, INT_MIN / 6},
    {"Zero", counter_sample{}, true, 96, 0, 0, 0, 0},
};

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, CameraTriggerViewTest, testing::ValuesIn(view_cases),
                         [](const auto& info) { return info.param.name; });

// Catches the frame count put together from the wrong values or halves.
TEST(CameraTriggerViewTest, FrameCountAndFurtherViews)
{
    counter_sample s;
    s.values[0] = 0x1111;
    s.values[1] = 0x2222;
    s.values[2] = 0xFFFF;
    s.values[3] = 0x0001;
    const camera_trigger_2 trigger;
    // values[2] is the low half and values[3] the high one: 0x0001FFFF is 131071. Swapped halves
    // would give a negative number.
    EXPECT_EQ(trigger.count_3_4(s), 131071);
    EXPECT_EQ(trigger.count_0_2(s), 0xFFFF22221111ull);
    EXPECT_TRUE(trigger.forward_not_behind(with_counts(5, 5)));
    // Holds only with the Standard setting on, where counters 7-8 are the forward pair.
    EXPECT_FALSE(trigger.forward_not_behind(with_counts(4, 5)));
}

class CameraTriggerFacadeTest : public trigger_fixture
{
};

// Catches a closed board that reads anything but zeros.
TEST_F(CameraTriggerFacadeTest, ClosedBoardReadsZeros)
{
    board().set_present(false);
    camera_trigger_2 trigger;
    counter_sample s;
    // The nonzero fill proves that the read writes zeros and does not merely leave the sample
    // alone. The result is still true, since a closed board is not a refused read.
    s.values.fill(9);
    EXPECT_TRUE(trigger.read_counters(s));
    EXPECT_EQ(s.values, counter_sample{}.values);
    std::uint32_t sum = 7;
    EXPECT_EQ(trigger.encoder_position(s, &sum), 0);
    EXPECT_EQ(sum, 0u);
    trigger.clear_sample(s);
    EXPECT_EQ(trigger.read_counter_3_4(), 0u);
}

// Catches samples whose ten reads interleave with another sample or with a programming
// sequence (each must hold the lock for its whole length).
TEST_F(CameraTriggerFacadeTest, SamplesAndProgrammingNeverInterleave)
{
    // Opens the board before the log is cleared, so that each later configure starts with a reset
    // and not with an open.
    camera_trigger_2().configure(128, 10);
    board().clear_calls();
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            camera_trigger_2 trigger;
            counter_sample s;
            for (int i = 0; i < 300; ++i)
                trigger.read_counters(s);
        });
    std::thread programmer([&] {
        camera_trigger_2 trigger;
        for (int i = 0; i < 20; ++i)
            trigger.configure(128, 10);
    });
    for (auto& t : readers)
        t.join();
    programmer.join();

    const std::vector<board_call> log = board().calls();
    // Walks the log block by block, each branch moving i past one whole sample or one whole
    // programming sequence.
    for (std::size_t i = 0; i < log.size();) {
        if (log[i].function == "PCI482_ReadCounter") {
            ASSERT_LE(i + 10, log.size());
            for (int n = 1; n <= 10; ++n)
                ASSERT_EQ(log[i + n - 1].args.at(1), n) << "at call " << i;
            i += 10;
        } else {
            // A reset, then the 40 programming calls ending with the start.
            ASSERT_EQ(log[i].function, "PCI482_Reset") << "at call " << i;
            i += 41;
            ASSERT_LE(i, log.size());
            // Checking the two ends is enough: a foreign call inside the block would push the
            // start out of its last place.
            ASSERT_EQ(log[i - 1].function, "PCI482_StartSimultCounters");
        }
    }
}

// The arguments of one setter call. There is no expected column, as each row must give 0.
struct constant_case
{
    std::string name;
    std::uint8_t counter;
    std::uint8_t slot;
    std::uint32_t value;
};

// Test output names the row, not its bytes.
void PrintTo(const constant_case& row, std::ostream* os)
{
    *os << row.name;
}

class CameraTriggerConstantTest : public trigger_fixture,
                                  public testing::WithParamInterface<constant_case>
{
};

// Catches the constant setter opening, resetting or reprogramming the board (the counters
// must go on counting as the last configure left them) or giving anything but 0.
TEST_P(CameraTriggerConstantTest, TouchesNoBoardAndGivesZero)
{
    const constant_case& c = GetParam();
    camera_trigger_2 trigger;
    // Called before any other operation, when a setter that used the board would have to open it
    // and so leave calls in the log.
    EXPECT_EQ(trigger.set_counter_constant(c.counter, c.slot, c.value), 0);
    EXPECT_TRUE(board().calls().empty()) << "a board not yet used stays unopened";

    trigger.configure(128, 10);
    board().move_encoder(500);
    board().add_frame_pulses(2);
    counter_sample before;
    ASSERT_TRUE(trigger.read_counters(before));
    board().clear_calls();
    EXPECT_EQ(trigger.set_counter_constant(c.counter, c.slot, c.value), 0);
    EXPECT_TRUE(board().calls().empty());
    board().move_encoder(20);
    counter_sample after;
    ASSERT_TRUE(trigger.read_counters(after));
    // Compares with the earlier sample: a setter that cleared or reloaded a counter would lose the
    // 500 counts or the two frame pulses already there.
    EXPECT_EQ(trigger.encoder_position(after, nullptr),
              trigger.encoder_position(before, nullptr) + 20);
    EXPECT_EQ(trigger.count_3_4(after), trigger.count_3_4(before));
}

// 488 is the constant that configure(128, 10) itself gives counter 5: 1,250,000 / 1280 is 976, and
// half of that is 488. The last row names a counter beyond the ten.
const std::vector<constant_case> constant_cases = {
    {"TriggerPeriod", 5, 0, 488},
    {"EncoderCleared", 7, 1, 0},
    {"FullCount", 9, 1, 0xFFFFFFFFu},
    {"NoSuchCounter", 0xFF, 0xFF, 0x80000000u},
};

INSTANTIATE_TEST_SUITE_P(Table, CameraTriggerConstantTest, testing::ValuesIn(constant_cases),
                         [](const auto& info) { return info.param.name; });

// Catches the constant setter trying to open a missing board.
TEST_F(CameraTriggerFacadeTest, ConstantSetterLeavesAMissingBoardAlone)
{
    board().set_present(false);
    camera_trigger_2 trigger;
    EXPECT_EQ(trigger.set_counter_constant(1, 0, 128), 0);
    // The board logs an attempt to open it even when it is missing, so an empty log means that
    // none was made.
    EXPECT_TRUE(board().calls().empty());
}

// Catches facades that crash or invent readings when the process declares no trigger.
TEST(CameraTriggerNoGlobalTest, ReadsZerosWithoutTrigger)
{
    // Uses no fixture, so no trigger exists here and the facade's functions are never run.
    camera_trigger_2 trigger;
    EXPECT_EQ(trigger.set_counter_constant(5, 0, 488), 0);
    trigger.configure(128, 10);
    counter_sample s;
    s.values.fill(4);
    // True because no read was refused: none was tried.
    EXPECT_TRUE(trigger.read_counters(s));
    EXPECT_EQ(s.values[6], 4) << "no trigger: the sample is left as it was";
    EXPECT_EQ(trigger.read_counter(6), 0);
    trigger.clear_sample(s);
    EXPECT_EQ(s.values, counter_sample{}.values);
}

} // namespace
