#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/controllers/acq_controller.h"
#include "station/acquisition/controllers/add_frame_cmd.h"
#include "station/acquisition/controllers/tests/controller_fixture.h"
#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

class AcqControllerTest : public controller_fixture
{
  protected:
    void SetUp() override
    {
        controller_fixture::SetUp();
        frame_.resize({512, 128});
        frame_.fill(7);
    }

    // One frame through the chain's proxy, as the frame-processing thread delivers it.
    void deliver() { chain_.get_grabber()->add_frame(frame_); }
    // Frames with the encoder moving one frame's length before each, as on the vehicle.
    void drive(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            board().move_encoder(128);
            deliver();
        }
    }

    // dig_process calls with the operation (start 2, stop 4) for the chain's digitizer.
    std::size_t processes(std::uint64_t id, std::int64_t operation) const
    {
        std::size_t n = 0;
        for (const auto& call : imaging_calls("dig_process"))
            if (static_cast<std::uint64_t>(call.args[0]) == id && call.args[2] == operation)
                ++n;
        return n;
    }

    mem_2D_buf frame_;
    acq_controller chain_;
};

// Catches a chain that touches a camera before it has one, and a mode switch that needs
// initialisation.
TEST_F(AcqControllerTest, BuiltChainIgnoresStartAndStopButSwitchesMode)
{
    chain_.start();
    chain_.stop();
    chain_.shutdown();
    EXPECT_TRUE(imaging_calls("dig_process").empty());
    chain_.set_mode(0);
    deliver();
    EXPECT_EQ(setup_pixel(chain_.setup()), 7);
    EXPECT_EQ(chain_.track_ring().frame_count(), 0u);
}

// Catches an initialisation without a factory that marks the chain ready or writes the caller's
// identifier.
TEST_F(AcqControllerTest, InitWithoutFactoryLeavesChainUninitialised)
{
    std::uint64_t id = 77;
    chain_.init(0, &id, 0);
    EXPECT_FALSE(chain_.initialised());
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(chain_.digitizer_proxy().target(), nullptr);
}

// Catches a second initialisation that attaches another digitizer or writes the identifier
// again, and a first one that does not target the track ring.
TEST_F(AcqControllerTest, SecondInitIsANoOp)
{
    create_factory();
    chain_.set_mode(0);
    std::uint64_t id = 0;
    chain_.init(0, &id, 0);
    ASSERT_TRUE(chain_.initialised());
    EXPECT_NE(id, 0u);
    ASSERT_NE(chain_.digitizer_proxy().target(), nullptr);
    EXPECT_EQ(chain_.digitizer_proxy().target()->grabber(), chain_.get_grabber());
    deliver();
    EXPECT_EQ(chain_.track_ring().frame_count(), 1u);

    std::uint64_t again = 77;
    chain_.init(0, &again, 0);
    EXPECT_EQ(again, 77u);
    EXPECT_EQ(imaging_calls("dig_alloc").size(), 1u);
    chain_.shutdown();
}

// Catches a mode switch under a running digitizer, which would hand half a run to the other
// grabber.
TEST_F(AcqControllerTest, ModeSwitchIsIgnoredWhileRunning)
{
    create_factory();
    std::uint64_t id = 0;
    chain_.init(0, &id, 0);
    chain_.start();
    EXPECT_EQ(processes(id, 2), 1u);
    chain_.set_mode(0);
    deliver();
    EXPECT_EQ(chain_.track_ring().frame_count(), 1u);
    chain_.stop();
    EXPECT_EQ(processes(id, 4), 1u);
    chain_.set_mode(0);
    deliver();
    EXPECT_EQ(setup_pixel(chain_.setup()), 7);
    chain_.shutdown();
}

// Catches a start that resets the wrong grabber, so frames of one acquisition survive into the
// next, or that leaves the other grabber emptied.
TEST_F(AcqControllerTest, StartResetsOnlyTheCurrentGrabber)
{
    create_factory();
    std::uint64_t id = 0;
    chain_.init(0, &id, 0);
    deliver();
    chain_.set_mode(0);
    deliver();
    ASSERT_EQ(chain_.track_ring().frame_count(), 1u);
    ASSERT_EQ(setup_pixel(chain_.setup()), 7);

    chain_.start();
    EXPECT_EQ(setup_pixel(chain_.setup()), 128);
    EXPECT_EQ(chain_.track_ring().frame_count(), 1u);
    chain_.stop();

    chain_.set_mode(1);
    chain_.start();
    EXPECT_EQ(chain_.track_ring().frame_count(), 0u);
    chain_.stop();
    chain_.shutdown();
}

// Catches a shutdown that keeps the digitizer, and a chain that cannot be initialised again.
TEST_F(AcqControllerTest, ShutdownReleasesTheDigitizer)
{
    create_factory();
    std::uint64_t id = 0;
    chain_.init(0, &id, 0);
    chain_.shutdown();
    EXPECT_FALSE(chain_.initialised());
    EXPECT_EQ(chain_.digitizer_proxy().target(), nullptr);
    ASSERT_EQ(imaging_calls("dig_free").size(), 1u);
    EXPECT_EQ(static_cast<std::uint64_t>(imaging_calls("dig_free")[0].args[0]), id);

    std::uint64_t second = 0;
    chain_.init(0, &second, 0);
    EXPECT_TRUE(chain_.initialised());
    EXPECT_NE(second, 0u);
    chain_.shutdown();
}

// Catches a simulation switch that misses the track ring in acquisition mode, and a start
// that leaves an earlier switch on.
TEST_F(AcqControllerTest, SimulationReachesTheTrackRingThroughTheProxy)
{
    create_factory();
    std::uint64_t id = 0;
    chain_.init(0, &id, 0);
    camera_trigger_2().configure(128, 10);
    chain_.set_simulation(1);
    chain_.start();
    chain_.stop();
    drive(3);
    EXPECT_TRUE(chain_.track_ring().tracker()->is_started());

    chain_.get_grabber()->reset();
    chain_.set_simulation(1);
    drive(3);
    EXPECT_FALSE(chain_.track_ring().tracker()->is_started());
    chain_.shutdown();
}

// Catches a frame command whose copy loses its target or that reports failure.
TEST(AddFrameCmdTest, DoesNothingAndCopiesItself)
{
    int target = 0;
    add_frame_cmd command(&target);
    EXPECT_TRUE(command.do_cmd());
    std::unique_ptr<clonable_cmd> copy(command.clone());
    auto* same = dynamic_cast<add_frame_cmd*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->target(), &target);
    EXPECT_TRUE(same->do_cmd());
}

} // namespace
