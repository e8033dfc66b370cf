#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/board/pci482.h"
#include "platform/board/simulated_board.h"

namespace {

// A global that reaches the board while the program loads, as the camera trigger may.
const int open_at_load = [] {
    std::uint32_t h = 0xFFFFFFFFu;
    return PCI482_Open(0, &h) == 0 && h == simulated_board::board_handle ? 0 : 1;
}();

class SimulatedBoardTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        unsetenv("KELVANE_BOARD");
        board().power_on();
    }
    void TearDown() override { board().power_on(); }

    static simulated_board& board() { return simulated_board::instance(); }

    std::uint32_t open_and_start(std::uint16_t mask)
    {
        std::uint32_t h = 0xFFFFFFFFu;
        EXPECT_EQ(PCI482_Open(0, &h), 0);
        for (int n : {3, 7, 9})
            PCI482_SetCtCounterSize(h, n, 1);
        PCI482_StartSimultCounters(h, mask);
        return h;
    }

    std::uint32_t read(std::uint32_t h, int counter)
    {
        std::uint32_t v = 0xDEADu;
        EXPECT_EQ(PCI482_ReadCounter(h, counter, &v, 0), 0) << "counter " << counter;
        return v;
    }
};

// Catches a board that cannot be used before main (from another global's constructor).
TEST_F(SimulatedBoardTest, WorksDuringStaticInitialisation)
{
    EXPECT_EQ(open_at_load, 0);
}

// Catches an absent board that still opens, or that writes the caller's handle.
TEST_F(SimulatedBoardTest, AbsentBoardRefusesOpen)
{
    board().set_present(false);
    std::uint32_t h = 0xFFFFFFFFu;
    EXPECT_NE(PCI482_Open(0, &h), 0);
    EXPECT_EQ(h, 0xFFFFFFFFu);
    std::uint32_t v = 0;
    EXPECT_NE(PCI482_ReadCounter(simulated_board::board_handle, 7, &v, 0), 0);
}

// Catches the environment switch being ignored (a test executable must be able to run boardless).
TEST_F(SimulatedBoardTest, EnvironmentMakesBoardAbsent)
{
    setenv("KELVANE_BOARD", "absent", 1);
    board().power_on();
    std::uint32_t h = 0xFFFFFFFFu;
    EXPECT_NE(PCI482_Open(0, &h), 0);
    unsetenv("KELVANE_BOARD");
    board().power_on();
    EXPECT_EQ(PCI482_Open(0, &h), 0);
    EXPECT_EQ(h, simulated_board::board_handle);
}

// Catches calls accepted on a closed board or on a counter that does not exist.
TEST_F(SimulatedBoardTest, RefusesClosedBoardAndUnknownCounters)
{
    EXPECT_NE(PCI482_SetCtMode(simulated_board::board_handle, 1, 4), 0);
    const std::uint32_t h = open_and_start(0x157);
    std::uint32_t v = 0;
    EXPECT_NE(PCI482_ReadCounter(h, 0, &v, 0), 0);
    EXPECT_NE(PCI482_ReadCounter(h, 11, &v, 0), 0);
    EXPECT_NE(PCI482_ReadCounter(h + 1, 7, &v, 0), 0);
    EXPECT_EQ(PCI482_Close(h), 0);
    EXPECT_NE(PCI482_ReadCounter(h, 7, &v, 0), 0);
}

// Catches a high half read live instead of latched by the low read, and directions swapped.
TEST_F(SimulatedBoardTest, PairsLatchHighHalfOnLowRead)
{
    const std::uint32_t h = open_and_start(0x157);
    board().move_encoder(70000);
    board().move_encoder(-200);
    board().add_frame_pulses(0x1FFFF);

    EXPECT_EQ(read(h, 7), 70000u & 0xFFFFu);
    board().move_encoder(0x10000);
    EXPECT_EQ(read(h, 8), 1u) << "the high half latched before the move";
    EXPECT_EQ(read(h, 7), (70000u + 0x10000u) & 0xFFFFu);
    EXPECT_EQ(read(h, 8), 2u);
    EXPECT_EQ(read(h, 9), 200u);
    EXPECT_EQ(read(h, 10), 0u);
    EXPECT_EQ(read(h, 3), 0xFFFFu);
    EXPECT_EQ(read(h, 4), 1u);
}

// Catches counters that count before their start, keep counts across a start, or a 16-bit
// counter that does not wrap.
TEST_F(SimulatedBoardTest, StartZeroesAndOnlyStartedCountersCount)
{
    std::uint32_t h = 0;
    ASSERT_EQ(PCI482_Open(0, &h), 0);
    board().move_encoder(50);
    PCI482_StartSimultCounters(h, 0x040); // counter 7 alone, still 16 bits wide
    board().move_encoder(-5);
    board().move_encoder(0x10005);
    EXPECT_EQ(read(h, 7), 5u);
    EXPECT_EQ(read(h, 9), 0u);
    PCI482_StartSimultCounters(h, 0x040);
    EXPECT_EQ(read(h, 7), 0u);
    PCI482_Reset(h);
    board().move_encoder(5);
    EXPECT_EQ(read(h, 7), 0u) << "a reset stops the counters";
}

// Catches injected failures that do not fail, or fail for ever.
TEST_F(SimulatedBoardTest, InjectedReadFailures)
{
    const std::uint32_t h = open_and_start(0x157);
    board().fail_reads(7, 2);
    std::uint32_t v = 0;
    EXPECT_NE(PCI482_ReadCounter(h, 7, &v, 0), 0);
    EXPECT_EQ(read(h, 9), 0u);
    EXPECT_NE(PCI482_ReadCounter(h, 7, &v, 0), 0);
    EXPECT_EQ(read(h, 7), 0u);
    board().fail_reads(0, 1);
    EXPECT_NE(PCI482_ReadCounter(h, 3, &v, 0), 0);
    EXPECT_EQ(read(h, 3), 0u);
}

// Catches a call log that loses calls, their order or their arguments.
TEST_F(SimulatedBoardTest, LogsEveryCallInOrder)
{
    std::uint32_t h = 0xFFFFFFFFu;
    PCI482_Open(0, &h);
    PCI482_SetCtMode(h, 5, 2);
    PCI482_SetCtConstantA(h, 5, 0xFFFFFFFFu);
    PCI482_ConfigureCtConstants(h, 5, 1, 0);
    PCI482_Close(h);
    const std::vector<board_call> expected = {
        {"PCI482_Open", {0}},
        {"PCI482_SetCtMode", {h, 5, 2}},
        {"PCI482_SetCtConstantA", {h, 5, 0xFFFFFFFFll}},
        {"PCI482_ConfigureCtConstants", {h, 5, 1, 0}},
        {"PCI482_Close", {h}},
    };
    EXPECT_EQ(board().calls(), expected);
    board().clear_calls();
    EXPECT_TRUE(board().calls().empty());
}

// Catches a call log switched off that still records, or that stays off for the next test
// (power-on turns it on again); the counters count on while it is off.
TEST_F(SimulatedBoardTest, CallLogCanBeSwitchedOff)
{
    const std::uint32_t h = open_and_start(0x157);
    board().clear_calls();
    board().set_call_log(false);
    board().move_encoder(5);
    EXPECT_EQ(read(h, 7), 5u);
    EXPECT_TRUE(board().calls().empty());
    board().set_call_log(true);
    read(h, 7);
    EXPECT_EQ(board().calls().size(), 1u);
    board().set_call_log(false);
    board().power_on();
    std::uint32_t again = 0;
    PCI482_Open(0, &again);
    EXPECT_EQ(board().calls(), (std::vector<board_call>{{"PCI482_Open", {0}}}));
}

// Catches a call log that grows without bound over a long simulated run.
TEST_F(SimulatedBoardTest, CallLogKeepsLatestCalls)
{
    const std::uint32_t h = open_and_start(0x157);
    for (std::size_t i = 0; i < simulated_board::log_capacity + 10; ++i)
        read(h, 7);
    const std::vector<board_call> calls = board().calls();
    EXPECT_EQ(calls.size(), simulated_board::log_capacity);
    EXPECT_EQ(calls.back(), (board_call{"PCI482_ReadCounter", {h, 7}}));
}

// Catches unguarded state when the simulated vehicle moves the encoder while the station reads.
TEST_F(SimulatedBoardTest, VehicleMovesWhileStationReads)
{
    const std::uint32_t h = open_and_start(0x157);
    std::atomic<bool> done{false};
    std::thread vehicle([&] {
        for (int i = 0; i < 20000; ++i)
            board().move_encoder(1);
        done = true;
    });
    std::uint32_t last = 0;
    while (!done) {
        const std::uint32_t now = read(h, 7);
        ASSERT_GE(now, last);
        last = now;
    }
    vehicle.join();
    EXPECT_EQ(read(h, 7), 20000u);
}

} // namespace
