#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/acquisition/trigger/tests/trigger_fixture.h"

namespace {

using calls = std::vector<board_call>;

board_call call(const char* function, std::vector<std::int64_t> args)
{
    return {function, std::move(args)};
}

// The programming of one configure (128, 10) after the board is open, as the board must see it.
calls programming(std::int64_t h)
{
    calls c = {
        call("PCI482_SetCtMode", {h, 5, 2}),
        call("PCI482_ConfigureCtControl", {h, 5}),
        call("PCI482_SetCtConstantA", {h, 5, 488}),
        call("PCI482_SetCtConstantB", {h, 5, 488}),
        call("PCI482_ConfigureCtConstants", {h, 5, 1, 1}),
        call("PCI482_SetCtMode", {h, 1, 4}),
        call("PCI482_SetCtInBPolarity", {h, 1, 1}),
        call("PCI482_SetCtDebounce", {h, 1, 1}),
        call("PCI482_ConfigureCtControl", {h, 1}),
        call("PCI482_SetCtConstantA", {h, 1, 128}),
        call("PCI482_ConfigureCtConstants", {h, 1, 1, 0}),
        call("PCI482_SetCtMode", {h, 2, 7}),
        call("PCI482_SetCtInCPolarity", {h, 2, 1}),
        call("PCI482_ConfigureCtControl", {h, 2}),
        call("PCI482_SetCtConstantA", {h, 2, 70}),
        call("PCI482_SetCtConstantB", {h, 2, 3}),
        call("PCI482_ConfigureCtConstants", {h, 2, 1, 1}),
        call("PCI482_SetCtMode", {h, 3, 4}),
        call("PCI482_SetCtInBPolarity", {h, 3, 1}),
        call("PCI482_SetCtCounterSize", {h, 3, 1}),
        call("PCI482_ConfigureCtControl", {h, 3}),
        call("PCI482_SetCtConstantA", {h, 3, 0xFFFFFFFFll}),
        call("PCI482_ConfigureCtConstants", {h, 3, 1, 0}),
    };
    for (int n : {7, 9}) {
        const calls encoder = {
            call("PCI482_SetCtMode", {h, n, 4}),
            call("PCI482_SetCtInAPolarity", {h, n, 2}),
            call("PCI482_SetCtInBPolarity", {h, n, 1}),
            call("PCI482_SetCtDebounce", {h, n, 1}),
            call("PCI482_SetCtCounterSize", {h, n, 1}),
            call("PCI482_ConfigureCtControl", {h, n}),
            call("PCI482_SetCtConstantA", {h, n, 0xFFFFFFFFll}),
            call("PCI482_ConfigureCtConstants", {h, n, 1, 0}),
        };
        c.insert(c.end(), encoder.begin(), encoder.end());
    }
    c.push_back(call("PCI482_StartSimultCounters", {h, 0x157}));
    return c;
}

class CameraTriggerTest : public trigger_fixture
{
};

// Catches a trigger that opens or resets the board while the program loads (a second instance
// would reset the board the first one uses).
TEST_F(CameraTriggerTest, LoadTouchesNoBoard)
{
    EXPECT_TRUE(board().calls().empty());
    EXPECT_FALSE(board().is_open());
}

// Catches wrong modes, polarities, constants, order or start mask in the programming.
TEST_F(CameraTriggerTest, ConfigureProgramsTheBoard)
{
    camera_trigger_2().configure(128, 10);
    calls expected = {call("PCI482_Open", {0}), call("PCI482_Reset", {handle()})};
    const calls program = programming(handle());
    expected.insert(expected.end(), program.begin(), program.end());
    EXPECT_EQ(board().calls(), expected);

    board().clear_calls();
    camera_trigger_2().configure(128, 10);
    expected = {call("PCI482_Reset", {handle()})};
    expected.insert(expected.end(), program.begin(), program.end());
    EXPECT_EQ(board().calls(), expected) << "an open board is reset, not opened again";
}

// Catches a first use that reads without opening, or opens the board on every use.
TEST_F(CameraTriggerTest, FirstUseOpensAndResets)
{
    counter_sample s;
    camera_trigger_2().read_counters(s);
    camera_trigger_2().read_counters(s);
    const calls log = board().calls();
    ASSERT_EQ(log.size(), 22u);
    EXPECT_EQ(log[0], call("PCI482_Open", {0}));
    EXPECT_EQ(log[1], call("PCI482_Reset", {handle()}));
    EXPECT_EQ(log[2], call("PCI482_ReadCounter", {handle(), 1}));
    EXPECT_EQ(log[21], call("PCI482_ReadCounter", {handle(), 10}));
}

// Catches a missing board that is programmed anyway, or not retried at the next configure.
TEST_F(CameraTriggerTest, AbsentBoardIsRetriedAtEachConfigure)
{
    board().set_present(false);
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    trigger.configure(128, 10);
    EXPECT_EQ(board().calls(), (calls{call("PCI482_Open", {0}), call("PCI482_Open", {0})}));

    board().set_present(true);
    trigger.configure(128, 10);
    EXPECT_TRUE(board().is_open());
    EXPECT_EQ(board().calls().back(), call("PCI482_StartSimultCounters", {handle(), 0x157}));
}

// Catches restart_counter3 starting the counters or touching other counters.
TEST_F(CameraTriggerTest, RestartCounter3ProgramsCounter3Only)
{
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    board().clear_calls();
    trigger.restart_counter3();
    const calls program = programming(handle());
    EXPECT_EQ(board().calls(), calls(program.begin() + 17, program.begin() + 23));
}

// Catches a read beyond the ten counters reaching the board, and the board not closed at exit.
TEST_F(CameraTriggerTest, ReadBeyondTenAndCloseAtExit)
{
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    board().clear_calls();
    EXPECT_EQ(trigger.read_counter(10), 0);
    EXPECT_TRUE(board().calls().empty());
    destroy_trigger();
    EXPECT_EQ(board().calls(), (calls{call("PCI482_Close", {handle()})}));
}

// Catches a failed read that is hidden (no position must be made from it) or stored as
// anything but 3, and a failure that spoils the other values.
TEST_F(CameraTriggerTest, FailedReadGivesThreeAndIsReported)
{
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    board().move_encoder(1000);
    board().fail_reads(7, 1);
    counter_sample s;
    EXPECT_FALSE(trigger.read_counters(s));
    EXPECT_EQ(s.values[6], 3);
    EXPECT_EQ(s.values[8], 0);
    EXPECT_TRUE(trigger.read_counters(s));
    EXPECT_EQ(s.values[6], 1000);
}

// Catches counts that do not reach the sample, or pairs put together the wrong way round.
TEST_F(CameraTriggerTest, SampleFollowsTheEncoder)
{
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    board().move_encoder(70000);
    board().move_encoder(-200);
    board().add_frame_pulses(3);
    counter_sample s;
    ASSERT_TRUE(trigger.read_counters(s));
    std::uint32_t sum = 0;
    EXPECT_EQ(trigger.encoder_position(s, &sum), 69800);
    EXPECT_EQ(sum, 70200u);
    EXPECT_EQ(trigger.count_3_4(s), 3);
    EXPECT_EQ(trigger.read_counter_3_4(), 3u);
}

} // namespace
