#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/globals/locked_global.h"

namespace {

// This executable runs as the station does on a machine without the board: the environment
// says so before anything reaches the board, and the trigger is a global like the program's.
const bool boardless = [] { return setenv("KELVANE_BOARD", "absent", 1) == 0; }();
locked_global<camera_trigger> trigger_global;

// Catches a missing board that reads anything but ten zeros, or is programmed anyway.
TEST(NoBoardTest, TenZerosAndNoProgramming)
{
    ASSERT_TRUE(boardless);
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    counter_sample s;
    s.values.fill(0xABCD);
    EXPECT_TRUE(trigger.read_counters(s));
    EXPECT_EQ(s.values, counter_sample{}.values);
    std::uint32_t sum = 1;
    EXPECT_EQ(trigger.encoder_position(s, &sum), 0);
    EXPECT_EQ(sum, 0u);
    for (const board_call& c : simulated_board::instance().calls())
        EXPECT_EQ(c.function, "PCI482_Open");
}

} // namespace
