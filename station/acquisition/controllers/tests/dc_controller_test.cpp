#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/controllers/dc_controller.h"
#include "station/acquisition/controllers/tests/controller_fixture.h"
#include "station/acquisition/datalog/isr.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

class DcControllerTest : public controller_fixture
{
  protected:
    void SetUp() override
    {
        controller_fixture::SetUp();
        frame_.resize({512, 128});
        frame_.fill(7);
    }
    void TearDown() override
    {
        if (controller_) {
            controller_->shutdown();
            controller_.reset();
        }
        controller_fixture::TearDown();
    }

    dc_controller& initialised()
    {
        create_factory();
        controller_.emplace();
        controller_->init(0, nullptr, 0);
        return *controller_;
    }

    // dig_process calls with the operation (start 2, stop 4) for a digitizer.
    static std::size_t processes(std::uint64_t id, std::int64_t operation)
    {
        std::size_t n = 0;
        for (const auto& call : imaging_calls("dig_process"))
            if (static_cast<std::uint64_t>(call.args[0]) == id && call.args[2] == operation)
                ++n;
        return n;
    }

    std::vector<dc_record> records() const
    {
        std::ifstream in(data_log(), std::ios::binary);
        std::vector<dc_record> out;
        dc_record record;
        while (in.read(reinterpret_cast<char*>(&record), sizeof record))
            out.push_back(record);
        return out;
    }

    mem_2D_buf frame_;
    std::optional<dc_controller> controller_;
};

// Catches a left and right camera swapped (the factory makes the first digitizer the left
// one), a controller that loses their identifiers, and a trigger left unprogrammed.
TEST_F(DcControllerTest, InitAttachesBothCamerasAndProgramsTheTrigger)
{
    dc_controller& c = initialised();
    EXPECT_TRUE(c.left().initialised());
    EXPECT_TRUE(c.right().initialised());
    EXPECT_NE(c.left_identifier(), 0u);
    EXPECT_NE(c.right_identifier(), 0u);
    EXPECT_NE(c.left_identifier(), c.right_identifier());
    const auto allocs = imaging_calls("dig_alloc");
    ASSERT_EQ(allocs.size(), 2u);
    EXPECT_EQ(allocs[0].args[1], 0);
    EXPECT_EQ(allocs[1].args[1], 1);
    EXPECT_EQ(board_starts(), 1u);
}

// Catches a mode switch or side choice taken while started, which would leave the running
// chains and the controller's idea of them apart.
TEST_F(DcControllerTest, ModeAndSideAreIgnoredWhileStarted)
{
    dc_controller& c = initialised();
    c.set_mode(0);
    c.start();
    c.set_mode(1);
    c.set_side(0);
    EXPECT_FALSE(c.acquire());
    EXPECT_TRUE(c.use_left());
    c.stop();
    c.set_mode(1);
    EXPECT_TRUE(c.acquire());
}

// Catches an acquisition start or stop that misses a camera, the trigger, the data log or the
// command thread, and a stop that returns while the command thread still runs.
TEST_F(DcControllerTest, AcquisitionStartAndStopDriveEverything)
{
    dc_controller& c = initialised();
    c.set_mode(1);
    board().clear_calls();
    c.start();
    EXPECT_TRUE(c.started());
    EXPECT_EQ(processes(c.left_identifier(), 2), 1u);
    EXPECT_EQ(processes(c.right_identifier(), 2), 1u);
    EXPECT_EQ(board_starts(), 1u);
    EXPECT_TRUE(std::filesystem::exists(data_log()));
    EXPECT_TRUE(c.command_thread_running());

    c.stop();
    EXPECT_FALSE(c.started());
    EXPECT_FALSE(c.command_thread_running());
    EXPECT_EQ(processes(c.left_identifier(), 4), 1u);
    EXPECT_EQ(processes(c.right_identifier(), 4), 1u);
    EXPECT_EQ(board_starts(), 2u);
    const std::vector<dc_record> log = records();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, dc_record::start);
    EXPECT_EQ(log[1].type, dc_record::stop);
}

// Catches a second start without a stop that reopens the data log (leaking the first and
// mixing their records) or starts the cameras again.
TEST_F(DcControllerTest, SecondStartDoesNothing)
{
    dc_controller& c = initialised();
    c.set_mode(1);
    c.start();
    c.start();
    c.stop();
    EXPECT_EQ(processes(c.left_identifier(), 2), 1u);
    EXPECT_EQ(records().size(), 2u);
}

// Catches set-up mode starting both cameras, the wrong one, or opening a data log.
TEST_F(DcControllerTest, SetUpStartRunsOnlyTheChosenCamera)
{
    dc_controller& c = initialised();
    c.set_side(0);
    c.start();
    EXPECT_EQ(processes(c.left_identifier(), 2), 0u);
    EXPECT_EQ(processes(c.right_identifier(), 2), 1u);
    EXPECT_FALSE(c.command_thread_running());
    c.stop();
    EXPECT_EQ(processes(c.right_identifier(), 4), 1u);
    EXPECT_FALSE(std::filesystem::exists(data_log()));
}

struct grabber_case
{
    const char* label;
    bool acquire;
    bool use_left;
    bool started;
    int expected; // 0 none, 1 left, 2 right
};

class DcControllerGrabberTest : public DcControllerTest,
                                public testing::WithParamInterface<grabber_case>
{
};

// Catches the set-up image producer reaching a grabber while the chains run or in acquisition
// mode, or the wrong camera's.
TEST_P(DcControllerGrabberTest, CurrentGrabberIsTheSetUpChainsOnly)
{
    const grabber_case& row = GetParam();
    dc_controller& c = initialised();
    c.set_mode(row.acquire);
    c.set_side(row.use_left);
    if (row.started)
        c.start();
    grabber* expected = nullptr;
    if (row.expected == 1)
        expected = c.left().get_grabber();
    if (row.expected == 2)
        expected = c.right().get_grabber();
    EXPECT_EQ(c.current_grabber(), expected);
    if (row.started)
        c.stop();
}

const grabber_case grabber_cases[] = {
    {"SetUpLeft", false, true, false, 1},         {"SetUpRight", false, false, false, 2},
    {"SetUpStarted", false, true, true, 0},       {"Acquisition", true, true, false, 0},
    {"AcquisitionStarted", true, false, true, 0},
};

INSTANTIATE_TEST_SUITE_P(States, DcControllerGrabberTest, testing::ValuesIn(grabber_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Catches a shutdown of a controller that was only initialised which skips the stop, keeps a
// digitizer or leaves the request server active.
TEST_F(DcControllerTest, ShutdownOfInitialisedControllerReleasesEverything)
{
    dc_controller& c = initialised();
    image_request request;
    request.id = 1;
    request.position = 500;
    c.request_image(request);
    ASSERT_TRUE(c.request_server().active());
    board().clear_calls();
    c.shutdown();
    EXPECT_EQ(board_starts(), 1u);
    EXPECT_FALSE(c.left().initialised());
    EXPECT_FALSE(c.right().initialised());
    EXPECT_EQ(imaging_calls("dig_free").size(), 2u);
    EXPECT_FALSE(c.request_server().active());
}

// Catches a direct run that opens a data log or does not start the command thread, and a halt
// that leaves the chains in acquisition mode.
TEST_F(DcControllerTest, RunAndHaltLeaveNoDataLogAndEndInSetUpMode)
{
    dc_controller& c = initialised();
    c.run();
    EXPECT_TRUE(c.running());
    EXPECT_TRUE(c.command_thread_running());
    EXPECT_EQ(processes(c.left_identifier(), 2), 1u);
    EXPECT_EQ(processes(c.right_identifier(), 2), 1u);
    c.halt();
    EXPECT_FALSE(c.running());
    EXPECT_FALSE(c.command_thread_running());
    EXPECT_EQ(processes(c.right_identifier(), 4), 1u);
    EXPECT_FALSE(std::filesystem::exists(data_log()));

    c.left().get_grabber()->add_frame(frame_);
    c.right().get_grabber()->add_frame(frame_);
    EXPECT_EQ(setup_pixel(c.left().setup()), 7);
    EXPECT_EQ(setup_pixel(c.right().setup()), 7);
}

// Catches a controller destroyed with its command thread still using the processor.
TEST_F(DcControllerTest, DestructionWaitsForTheCommandThread)
{
    controller_.emplace();
    controller_->init(0, nullptr, 0);
    controller_->run();
    ASSERT_TRUE(controller_->command_thread_running());
    controller_.reset();
}

// Catches the periodic sample written in set-up mode.
TEST_F(DcControllerTest, SampleIsLoggedOnlyInAcquisitionMode)
{
    dc_controller& c = initialised();
    c.logger().start();
    board().move_encoder(3000);
    c.log_sample();
    c.set_mode(1);
    board().move_encoder(3000);
    c.log_sample();
    c.logger().stop();
    const std::vector<dc_record> log = records();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].type, dc_record::sample);
}

// Catches a simulation switch that misses the data log or records the wrong direction.
TEST_F(DcControllerTest, SimulationSwitchesAreRecorded)
{
    dc_controller& c = initialised();
    c.set_mode(1);
    c.start();
    c.set_simulation(1);
    c.set_simulation(0);
    c.stop();
    const std::vector<dc_record> log = records();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].type, dc_record::simulation_on);
    EXPECT_EQ(log[2].type, dc_record::simulation_off);
}

// Catches a request that is written to the data log, or that the monitor does not see.
TEST_F(DcControllerTest, RequestBecomesTheLatestRecordOnly)
{
    dc_controller& c = initialised();
    c.set_ppi(96);
    c.set_mode(1);
    c.start();
    image_request request;
    request.position = 4321;
    request.id = 9;
    c.request_image(request);
    const dc_record latest = isr().get_record();
    EXPECT_EQ(latest.type, dc_record::request);
    EXPECT_EQ(latest.a, 4321u);
    EXPECT_EQ(latest.b, 9u);
    EXPECT_TRUE(c.request_server().active());
    c.stop();
    EXPECT_EQ(records().size(), 2u);
}

// Catches a recorded request that is not written with its position.
TEST_F(DcControllerTest, RecordedRequestIsWritten)
{
    dc_controller& c = initialised();
    c.set_mode(1);
    c.start();
    image_request request;
    request.position = 4321;
    request.id = 9;
    c.request_image_recorded(request, 4300);
    c.stop();
    const std::vector<dc_record> log = records();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].type, dc_record::request);
    EXPECT_EQ(log[1].position, 4300u);
}

// Catches temperatures left undefined, or taken from the wrong camera, when a camera does not
// answer.
TEST_F(DcControllerTest, TemperaturesAreZeroFromCamerasThatDoNotAnswer)
{
    controller_.emplace();
    double left = -1.0;
    double right = -1.0;
    controller_->read_temperatures(&left, &right);
    EXPECT_EQ(left, 0.0);
    EXPECT_EQ(right, 0.0);
    controller_.reset();

    imaging::sim::set_temperature(41.5);
    dc_controller& c = initialised();
    c.read_temperatures(&left, &right);
    EXPECT_EQ(left, 41.5);
    EXPECT_EQ(right, 41.5);
}

// Catches counts taken from the wrong chain or from the first position held.
TEST_F(DcControllerTest, GrabCountsGiveEachChainsLastPosition)
{
    dc_controller& c = initialised();
    c.set_ppi(96);
    c.set_mode(1);
    for (int i = 0; i < 3; ++i)
        c.left().get_grabber()->add_frame(frame_);
    std::uint32_t left = 77;
    std::uint32_t right = 77;
    std::uint32_t frames = 77;
    c.grab_counts(&left, &right, &frames, 0, nullptr);
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    c.left().track_ring().positions(&first, &last);
    EXPECT_EQ(left, last);
    EXPECT_GT(left, 0u);
    EXPECT_EQ(right, 0u);
}

// How the chains come to serve their set-up grabbers when the PPI changes, and how the
// next acquisition starts.
enum class ppi_path
{
    halted_then_run,
    set_up_mode_then_started,
};

void PrintTo(ppi_path path, std::ostream* os)
{
    *os << (path == ppi_path::halted_then_run ? "HaltedThenRun" : "SetUpThenStarted");
}

class DcControllerPpiTest : public DcControllerTest, public testing::WithParamInterface<ppi_path>
{
};

// Catches a PPI change made while the proxies point at the set-up grabbers never reaching the
// track rings' trackers: every position of the next acquisition would be off by the ratio of
// the two PPIs (at 32 PPI, two encoder positions per sixteenth of an inch).
TEST_P(DcControllerPpiTest, PpiReachesTheTrackRingsInSetUpMode)
{
    dc_controller& c = initialised();
    c.set_ppi(96);
    if (GetParam() == ppi_path::halted_then_run) {
        c.run();
        c.halt();
        c.set_ppi(32);
        c.run();
    } else {
        c.set_mode(0);
        c.set_ppi(32);
        c.set_mode(1);
        c.start();
    }
    board().move_encoder(600);
    for (acq_controller* chain : {&c.left(), &c.right()}) {
        chain->get_grabber()->poll_position();
        EXPECT_EQ(chain->track_ring().tracker()->current_line(), 300u);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, DcControllerPpiTest,
                         testing::Values(ppi_path::halted_then_run,
                                         ppi_path::set_up_mode_then_started),
                         [](const auto& info) { return testing::PrintToString(info.param); });

// The whole acquisition on the simulated vehicle: the cameras grab as the encoder moves, the
// host's requests for both rails are merged, cut, written and reported, and stop ends it all.
// Catches a chain whose frames never reach its track ring, a rail served from the other
// camera, and a stop that leaves a thread or a camera running.
TEST_F(DcControllerTest, WholeAcquisitionOnTheSimulatedVehicle)
{
    dc_controller& c = initialised();
    c.set_ppi(96);
    c.set_mode(1);
    c.start();

    std::atomic<bool> done{false};
    std::thread merger_poll([&] {
        while (!done.load()) {
            c.poll_mergers();
            std::this_thread::yield();
        }
    });
    std::thread request_serve([&] {
        while (!done.load()) {
            c.serve_requests();
            std::this_thread::yield();
        }
    });

    imaging::sim::start_vehicle(20.0, 96.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t frames = 0;
    while ((left < 3000 || right < 3000) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.grab_counts(&left, &right, &frames, 0, nullptr);
    }
    EXPECT_GE(left, 3000u);
    EXPECT_GE(right, 3000u);

    image_request first_rail;
    first_rail.side = 1;
    first_rail.id = 101;
    first_rail.position = 1000;
    first_rail.length = 64;
    c.request_image(first_rail);
    image_request second_rail;
    second_rail.side = 0;
    second_rail.id = 102;
    second_rail.position = 1500;
    second_rail.length = 64;
    c.request_image(second_rail);
    const bool reported = target_.wait_for(2);

    imaging::sim::stop_vehicle();
    c.stop();
    done = true;
    merger_poll.join();
    request_serve.join();

    ASSERT_TRUE(reported);
    std::vector<std::string> reports = target_.reports();
    std::sort(reports.begin(), reports.end());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].rfind("served 101 ", 0), 0u) << reports[0];
    EXPECT_EQ(reports[1].rfind("served 102 ", 0), 0u) << reports[1];
    EXPECT_TRUE(std::filesystem::exists(raw_path(101)));
    EXPECT_TRUE(std::filesystem::exists(raw_path(102)));
    EXPECT_FALSE(c.command_thread_running());
    EXPECT_EQ(processes(c.left_identifier(), 4), 1u);
    EXPECT_EQ(processes(c.right_identifier(), 4), 1u);
    EXPECT_EQ(records().size(), 2u);
}

} // namespace
