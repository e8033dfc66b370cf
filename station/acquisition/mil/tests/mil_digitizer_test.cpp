#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/mil/grab_buffer_options.h"
#include "station/acquisition/mil/mil_digitizer.h"
#include "station/acquisition/mil/tests/camera_system_fixture.h"
#include "station/acquisition/mil/tests/recording_grabber.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/locked_global.h"
#include "station/core/log/log_clock.h"
#include "station/core/log/system_logger_imp.h"

namespace {

using namespace std::chrono_literals;

class MilDigitizerTest : public camera_system_fixture
{
  protected:
    void SetUp() override
    {
        camera_system_fixture::SetUp();
        imaging::sim::set_pacing(imaging::sim::pacing::pumped);
        encoder_settings::global().set_ppi(96);
        encoder_settings::global().set_res_reduction_factor(1);
    }
    void TearDown() override
    {
        digitizer_.reset();
        set_grab_buffer_options(0, 0, 0);
        encoder_settings::global().set_ppi(96);
        camera_system_fixture::TearDown();
    }

    void make_digitizer()
    {
        const std::uint64_t id =
            imaging::dig_alloc(camera_.mil_id(), 0, "DCF/HEL_512.dcf", imaging::default_value);
        digitizer_ = std::make_unique<mil_digitizer>(id);
        digitizer_->set_system(proxy_);
    }
    void attach()
    {
        make_digitizer();
        digitizer_->attach_grabber(&grabber_);
    }
    static std::vector<imaging::sim::call_record> calls(const std::string& op)
    {
        std::vector<imaging::sim::call_record> out;
        for (auto& c : imaging::sim::call_log()) {
            if (c.op == op) {
                out.push_back(c);
            }
        }
        return out;
    }
    void pump(std::uint32_t frames)
    {
        imaging::sim::pump(digitizer_->mil_id(), frames);
        ASSERT_TRUE(imaging::sim::wait_pumped(digitizer_->mil_id(), 30s));
    }

    // Grants the frames one by one, each once the grabber has the previous one: a burst of a
    // whole ring may lawfully drop the oldest frame.
    void pump_at_grabber_pace(std::uint32_t frames)
    {
        for (std::uint32_t i = 0; i < frames; ++i) {
            pump(1);
            ASSERT_TRUE(grabber_.wait_frames(imaging::sim::frames_grabbed(digitizer_->mil_id())));
        }
    }

    recording_grabber grabber_;
    std::unique_ptr<mil_digitizer> digitizer_;
};

struct ring_case
{
    const char* name;
    std::uint32_t ppi;
    bool onboard;
    std::uint32_t buffers;
    std::int64_t attribute;
};

void PrintTo(const ring_case& c, std::ostream* os)
{
    *os << c.name;
}

class MilDigitizerRingTest : public MilDigitizerTest,
                             public ::testing::WithParamInterface<ring_case>
{
};

// The ring must follow the geometry (clamped to the 90 it holds) and the onboard word, and
// processing must start with op 2 / flag 2 and stop with op 4 / flag 1 on all its ids.
TEST_P(MilDigitizerRingTest, RingFollowsGeometryAndOnboardWord)
{
    encoder_settings::global().set_ppi(GetParam().ppi);
    set_grab_buffer_options(GetParam().onboard ? 1 : 0, 0, 0);
    imaging::sim::clear_call_log();
    attach();
    const auto allocs = calls("buf_alloc");
    ASSERT_EQ(allocs.size(), GetParam().buffers);
    for (const auto& a : allocs) {
        EXPECT_EQ(a.args, (std::vector<std::int64_t>{static_cast<std::int64_t>(camera_.mil_id()),
                                                     512, 128, 8, GetParam().attribute}));
    }
    EXPECT_EQ(digitizer_->ring_size(), GetParam().buffers);
    digitizer_->start();
    digitizer_->stop();
    const auto process = calls("dig_process");
    ASSERT_EQ(process.size(), 2u);
    EXPECT_EQ(process[0].args[1], GetParam().buffers);
    EXPECT_EQ(process[0].args[2], 2);
    EXPECT_EQ(process[0].args[3], 2);
    EXPECT_EQ(process[1].args[2], 4);
    EXPECT_EQ(process[1].args[3], 1);
    ASSERT_EQ(process[0].args.size(), 4 + GetParam().buffers);
    for (std::uint32_t i = 0; i < GetParam().buffers; ++i) {
        EXPECT_EQ(static_cast<std::uint64_t>(process[0].args[4 + i]),
                  digitizer_->ring_buffer(i).mil_id());
    }
}

INSTANTIATE_TEST_SUITE_P(Geometry, MilDigitizerRingTest,
                         ::testing::Values(ring_case{"Ppi96Host", 96, false, 90, 1048604},
                                           ring_case{"Ppi32Host", 32, false, 30, 1048604},
                                           ring_case{"Ppi96Onboard", 96, true, 90, 524316},
                                           ring_case{"Ppi200ClampedTo90", 200, false, 90, 1048604},
                                           ring_case{"Ppi1ClampedTo1", 1, false, 1, 1048604}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second attach, or one with null, must change nothing and allocate nothing.
TEST_F(MilDigitizerTest, SecondOrNullAttachChangesNothing)
{
    make_digitizer();
    imaging::sim::clear_call_log();
    digitizer_->attach_grabber(nullptr);
    EXPECT_FALSE(digitizer_->is_attached());
    EXPECT_TRUE(calls("buf_alloc").empty());
    digitizer_->attach_grabber(&grabber_);
    recording_grabber other;
    digitizer_->attach_grabber(&other);
    EXPECT_EQ(digitizer_->grabber(), &grabber_);
    EXPECT_EQ(calls("buf_alloc").size(), 90u);
}

// start twice starts processing once; stop without start does nothing.
TEST_F(MilDigitizerTest, StartTwiceStartsOnceAndStopWithoutStartIsQuiet)
{
    attach();
    imaging::sim::clear_call_log();
    digitizer_->stop();
    EXPECT_TRUE(calls("dig_process").empty());
    digitizer_->start();
    digitizer_->start();
    EXPECT_TRUE(digitizer_->is_running());
    EXPECT_EQ(calls("dig_process").size(), 1u);
    digitizer_->stop();
    EXPECT_FALSE(digitizer_->is_running());
}

// A digitizer on identifier 0 (a failed allocation) is never attached and never grabs.
TEST_F(MilDigitizerTest, DigitizerOnIdZeroNeverGrabs)
{
    digitizer_ = std::make_unique<mil_digitizer>(0);
    digitizer_->set_system(proxy_);
    digitizer_->attach_grabber(&grabber_);
    EXPECT_FALSE(digitizer_->is_attached());
    digitizer_->start();
    EXPECT_FALSE(digitizer_->is_running());
}

// Under a burst into a slow grabber, frames must reach it in order and untorn, and a stop
// followed by a start must grab on.
TEST_F(MilDigitizerTest, BurstArrivesInOrderUntornAndRestartWorks)
{
    encoder_settings::global().set_ppi(16);
    attach();
    ASSERT_EQ(digitizer_->ring_size(), 15u);
    grabber_.slow = true;
    digitizer_->start();
    pump(200);
    // A stop drops what is still queued, so stop only once the newest frame is through.
    ASSERT_TRUE(grabber_.wait_first_line(199u * 128)) << "the newest frame is never dropped";
    digitizer_->stop();
    auto firsts = grabber_.firsts();
    ASSERT_FALSE(firsts.empty());
    for (std::size_t i = 1; i < firsts.size(); ++i) {
        ASSERT_GT(firsts[i], firsts[i - 1]) << "frames out of order at " << i;
    }
    EXPECT_EQ(grabber_.torn(), 0);
    EXPECT_EQ(firsts.back(), 199u * 128) << "the newest frame is never dropped";
    grabber_.slow = false;
    digitizer_->start();
    pump(3);
    ASSERT_TRUE(grabber_.wait_frames(firsts.size() + 3));
    digitizer_->stop();
    EXPECT_EQ(grabber_.firsts().back(), 202u * 128);
    EXPECT_EQ(grabber_.torn(), 0);
}

// Frames dropped because the grabber fell a ring behind must be logged as an overrun.
TEST_F(MilDigitizerTest, DroppedFramesAreLoggedAsOverrun)
{
    const scoped_test_folder dir("kelvane_mil_overrun");
    {
        locked_global<system_logger_imp> log(dir.path().string() + "/", log_clock::local());
        const std::size_t before = log.object().queued_lines();
        encoder_settings::global().set_ppi(16);
        attach();
        grabber_.slow = true;
        digitizer_->start();
        pump(200);
        digitizer_->stop();
        const std::size_t delivered = grabber_.firsts().size();
        ASSERT_LT(delivered, 200u) << "the burst must outrun the slow grabber";
        EXPECT_GE(log.object().queued_lines(), before + 1);
        digitizer_.reset();
    }
}

// At the pace of the grabber every frame arrives, one by one, in order.
TEST_F(MilDigitizerTest, EveryFrameArrivesWhenTheGrabberKeepsUp)
{
    attach();
    digitizer_->start();
    for (std::uint32_t i = 0; i < 20; ++i) {
        pump(1);
        ASSERT_TRUE(grabber_.wait_frames(i + 1));
    }
    digitizer_->stop();
    const auto firsts = grabber_.firsts();
    ASSERT_EQ(firsts.size(), 20u);
    for (std::uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(firsts[i], i * 128);
    }
}

// Ring buffers whose allocation failed (id 0) or that got no host address (freed, id 0) are
// never queued: the frames grabbed into the others still arrive.
TEST_F(MilDigitizerTest, FailedRingBuffersAreNeverQueued)
{
    encoder_settings::global().set_ppi(32);
    make_digitizer();
    imaging::sim::fail_buffer_allocations(1);
    imaging::sim::unmapped_buffer_allocations(0);
    digitizer_->attach_grabber(&grabber_);
    ASSERT_EQ(digitizer_->ring_buffer(0).mil_id(), 0u);
    EXPECT_FALSE(digitizer_->ring_buffer(0).valid());
    EXPECT_TRUE(digitizer_->ring_buffer(1).valid());
    digitizer_->start();
    pump_at_grabber_pace(30);
    ASSERT_TRUE(grabber_.wait_frames(29));
    digitizer_->stop();
    EXPECT_EQ(grabber_.firsts().size(), 29u);
    EXPECT_EQ(grabber_.torn(), 0);
}

// With a ring buffer that could not be allocated, the library fills only the others: the
// guard of the next buffer and the queue limit must count those, or a queued frame is refilled
// before its delivery and reaches the grabber torn or out of order.
TEST_F(MilDigitizerTest, BurstWithAFailedRingBufferArrivesInOrderUntorn)
{
    encoder_settings::global().set_ppi(16);
    make_digitizer();
    imaging::sim::fail_buffer_allocations(1);
    digitizer_->attach_grabber(&grabber_);
    ASSERT_EQ(digitizer_->ring_size(), 15u);
    ASSERT_FALSE(digitizer_->ring_buffer(0).valid());
    grabber_.slow = true;
    digitizer_->start();
    pump(400);
    // The library passes over the failed entry, so fewer frames than granted are grabbed.
    const auto grabbed =
        static_cast<std::uint32_t>(imaging::sim::frames_grabbed(digitizer_->mil_id()));
    ASSERT_GT(grabbed, 300u);
    ASSERT_TRUE(grabber_.wait_first_line((grabbed - 1) * 128))
        << "the newest frame is never dropped";
    digitizer_->stop();
    const auto firsts = grabber_.firsts();
    for (std::size_t i = 1; i < firsts.size(); ++i) {
        ASSERT_GT(firsts[i], firsts[i - 1]) << "frames out of order at " << i;
    }
    EXPECT_EQ(grabber_.torn(), 0);
}

// A buffer the library could not map is freed at attach and never reaches the grabber.
TEST_F(MilDigitizerTest, UnmappedRingBufferIsFreedAndSkipped)
{
    encoder_settings::global().set_ppi(32);
    make_digitizer();
    const std::size_t before = imaging::sim::live_objects();
    imaging::sim::unmapped_buffer_allocations(1);
    digitizer_->attach_grabber(&grabber_);
    EXPECT_EQ(digitizer_->ring_buffer(0).mil_id(), 0u);
    EXPECT_EQ(imaging::sim::live_objects(), before + 29);
    digitizer_->start();
    pump_at_grabber_pace(30);
    ASSERT_TRUE(grabber_.wait_frames(29));
    digitizer_->stop();
    EXPECT_EQ(grabber_.firsts().size(), 29u);
}

// Without frames the frame thread must let the grabber poll its position.
TEST_F(MilDigitizerTest, IdleWaitPollsThePosition)
{
    attach();
    digitizer_->start();
    EXPECT_TRUE(grabber_.wait_polls(2));
    digitizer_->stop();
}

// Destroying a digitizer that still grabs must stop it first and free the library digitizer
// and the ring.
TEST_F(MilDigitizerTest, DestroyWhileGrabbingStopsAndFreesEverything)
{
    const std::size_t before = imaging::sim::live_objects();
    attach();
    imaging::sim::set_pacing(imaging::sim::pacing::free_run);
    imaging::sim::set_frame_rate(0.0);
    digitizer_->start();
    ASSERT_TRUE(grabber_.wait_frames(5));
    digitizer_.reset();
    EXPECT_EQ(imaging::sim::live_objects(), before);
}

} // namespace
