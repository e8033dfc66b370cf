#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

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

// Speed whose frames come at 100 per second at the environment's 96 lines per inch.
constexpr double hundred_frames_kmh = 12800.0 / 96.0 / 39370.0787 * 3600.0;

// A running station's cameras grab through the library alone, so the environment's vehicle
// must start and stop with the grab.
class EnvironmentVehicleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sim::reset();
        board_.power_on();
        ASSERT_EQ(board_.open(0, &handle_), 0);
        ASSERT_EQ(board_.start(handle_, (1u << 2) | (1u << 6)), 0);
        app_alloc(L"M_DEFAULT", default_value);
        system_ = system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value);
        for (int i = 0; i < 2; ++i) {
            dig_[i] = dig_alloc(system_, i, "DCF/HEL_512.dcf", default_value);
            for (mil_id& b : ring_[i]) {
                b = buf_alloc_2d(system_, 512, 128, type_unsigned_8, attribute_grab_image);
            }
        }
    }
    void TearDown() override
    {
        ::unsetenv("KELVANE_VEHICLE_KMH");
        sim::reset();
        board_.power_on();
    }
    void grab(int camera, bool on)
    {
        dig_process(dig_[camera], ring_[camera], 2, on ? process_start : process_stop,
                    on ? process_asynchronous : process_synchronous, quiet_hook, nullptr);
    }
    std::uint32_t encoder()
    {
        std::uint32_t value = 0;
        EXPECT_EQ(board_.read(handle_, 7, &value), 0);
        return value;
    }
    bool wait_frames(int camera, std::uint64_t frames)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (sim::frames_grabbed(dig_[camera]) < frames) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    simulated_board& board_ = simulated_board::instance();
    std::uint32_t handle_ = 0;
    mil_id system_ = 0;
    mil_id dig_[2] = {};
    mil_id ring_[2][2] = {};
};

// Catches a vehicle that does not start with the grab, keeps moving the encoder once no
// camera grabs, or stops while one camera still grabs.
TEST_F(EnvironmentVehicleTest, TravelsWhileAnyCameraGrabs)
{
    ::setenv("KELVANE_VEHICLE_KMH", std::to_string(hundred_frames_kmh).c_str(), 1);
    grab(0, true);
    grab(1, true);
    ASSERT_TRUE(wait_frames(0, 10));
    grab(0, false);
    const std::uint64_t left = sim::frames_grabbed(dig_[0]);
    const std::uint64_t right = sim::frames_grabbed(dig_[1]);
    ASSERT_TRUE(wait_frames(1, right + 10)) << "the vehicle stopped with the first camera";
    grab(1, false);
    ASSERT_TRUE(sim::wait_pumped(dig_[1], 30s));
    // The second camera missed the frames the vehicle took before it started grabbing.
    const std::uint32_t stopped_at = encoder();
    EXPECT_EQ(stopped_at % 128, 0u);
    EXPECT_GE(stopped_at, sim::frames_grabbed(dig_[1]) * 128);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(encoder(), stopped_at) << "the vehicle moved with no camera grabbing";
    EXPECT_EQ(sim::frames_grabbed(dig_[0]), left);

    grab(0, true);
    ASSERT_TRUE(wait_frames(0, left + 10)) << "the vehicle did not start again";
    grab(0, false);
    EXPECT_GT(encoder(), stopped_at);
}

// Catches a station that moves the encoder with no speed set: the cameras then run at their
// own frame rate while the vehicle stands.
TEST_F(EnvironmentVehicleTest, StandsWithoutSpeed)
{
    ::setenv("KELVANE_VEHICLE_KMH", "0", 1);
    grab(0, true);
    ASSERT_TRUE(wait_frames(0, 3));
    grab(0, false);
    EXPECT_EQ(encoder(), 0u);
}

struct speed_case
{
    const char* name;
    const char* text; // nullptr: unset
    double kmh;
};

void PrintTo(const speed_case& c, std::ostream* out)
{
    *out << c.name;
}

class VehicleSpeedTest : public ::testing::TestWithParam<speed_case>
{
  protected:
    void TearDown() override { ::unsetenv("KELVANE_VEHICLE_KMH"); }
};

// Catches a bad value that makes the vehicle race or run backwards instead of standing.
TEST_P(VehicleSpeedTest, ReadsEnvironment)
{
    const speed_case& c = GetParam();
    if (c.text == nullptr) {
        ::unsetenv("KELVANE_VEHICLE_KMH");
    } else {
        ::setenv("KELVANE_VEHICLE_KMH", c.text, 1);
    }
    EXPECT_DOUBLE_EQ(sim_vehicle::speed_from_environment(), c.kmh);
}

INSTANTIATE_TEST_SUITE_P(Values, VehicleSpeedTest,
                         ::testing::ValuesIn(std::vector<speed_case>{
                             {"Unset", nullptr, 0.0},
                             {"Empty", "", 0.0},
                             {"Zero", "0", 0.0},
                             {"Whole", "80", 80.0},
                             {"Fraction", "12.5", 12.5},
                             {"Largest", "10000", 10000.0},
                             {"TooFast", "10001", 0.0},
                             {"Negative", "-20", 0.0},
                             {"Text", "fast", 0.0},
                             {"TrailingText", "80kmh", 0.0},
                             {"NotANumber", "nan", 0.0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace imaging
