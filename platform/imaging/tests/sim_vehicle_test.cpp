#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "platform/imaging/sim_vehicle.h"

namespace imaging {
namespace {

using namespace std::chrono_literals;

mil_int quiet_hook(std::uint32_t, mil_id, void*)
{
    return 0;
}

// The vehicle must move the encoder by 128 positions (and one frame pulse) for every frame
// each grabbing camera takes, and stop both together.
TEST(SimVehicleTest, EncoderAndFramesStayInStep)
{
    sim::reset();
    simulated_board& board = simulated_board::instance();
    board.power_on();
    std::uint32_t handle = 0;
    ASSERT_EQ(board.open(0, &handle), 0);
    // Counter n is bit n - 1 of the start mask.
    ASSERT_EQ(board.start(handle, (1u << 2) | (1u << 6)), 0);
    app_alloc(L"M_DEFAULT", default_value);
    const mil_id system = system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value);
    const mil_id dig = dig_alloc(system, 0, "DCF/HEL_512.dcf", default_value);
    const mil_id ring[2] = {buf_alloc_2d(system, 512, 128, type_unsigned_8, attribute_grab_image),
                            buf_alloc_2d(system, 512, 128, type_unsigned_8, attribute_grab_image)};
    dig_process(dig, ring, 2, process_start, process_asynchronous, quiet_hook, nullptr);
    // 100 frames per second at 96 lines per inch.
    sim::start_vehicle(12800.0 / 96.0 / 39370.0787 * 3600.0, 96.0);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (sim::frames_grabbed(dig) < 20 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    sim::stop_vehicle();
    ASSERT_TRUE(sim::wait_pumped(dig, 30s));
    dig_process(dig, ring, 2, process_stop, process_synchronous, quiet_hook, nullptr);
    const std::uint64_t frames = sim::frames_grabbed(dig);
    EXPECT_GE(frames, 20u);
    std::uint32_t encoder = 0;
    std::uint32_t pulses = 0;
    ASSERT_EQ(board.read(handle, 7, &encoder), 0);
    ASSERT_EQ(board.read(handle, 3, &pulses), 0);
    EXPECT_EQ(encoder, frames * 128);
    EXPECT_EQ(pulses, frames);
    board.power_on();
    sim::reset();
}

} // namespace
} // namespace imaging
