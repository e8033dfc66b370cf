#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/grab_engine.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"

namespace imaging {
namespace {

using namespace std::chrono_literals;

constexpr auto generous = 20s;

// What the hook saw, one record per call.
struct hook_call
{
    mil_int buffer;
    mil_int index;
    std::uint32_t first_tag;
    std::uint32_t last_tag;
    bool unchanged_during_call;
};

struct hook_recorder
{
    std::mutex lock;
    std::vector<hook_call> calls; // guarded by lock
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<bool> slow{false};
    std::vector<std::uint8_t*> rows;
    mil_int stop_error = -1;
    mil_id digitizer = 0;
    std::atomic<bool> stop_from_hook{false};
};

mil_int record_hook(std::uint32_t type, mil_id event, void* user)
{
    auto* r = static_cast<hook_recorder*>(user);
    if (r->inside.fetch_add(1) != 0) {
        r->overlaps.fetch_add(1);
    }
    mil_int id = 0;
    mil_int index = -1;
    hook_get_info(event, hook_info_buffer_id, &id);
    hook_get_info(event, hook_info_buffer_index, &index);
    const std::uint8_t* p = r->rows[static_cast<std::size_t>(index)];
    const std::uint32_t first = sim::line_tag(p);
    if (r->slow.load()) {
        std::this_thread::sleep_for(2ms);
    }
    if (r->stop_from_hook.exchange(false)) {
        dig_process(r->digitizer, nullptr, 0, process_stop, process_synchronous, nullptr, nullptr);
        r->stop_error = app_get_error(default_value, error_query_current);
    }
    const std::uint32_t again = sim::line_tag(p);
    const std::uint32_t last = sim::line_tag(p + 127 * 512);
    {
        std::lock_guard guard(r->lock);
        r->calls.push_back(
            {id, index, first, last, first == again && type == hook_buffer_modified});
    }
    r->inside.fetch_sub(1);
    return 0;
}

class ImagingGrabTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sim::reset();
        app_control(default_value, control_error_print, 0);
        app_alloc(L"M_DEFAULT", default_value);
        system_ = system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value);
        digitizer_ = dig_alloc(system_, 0, "DCF/HEL_512.dcf", default_value);
        recorder_.digitizer = digitizer_;
        sim::set_pacing(sim::pacing::pumped);
    }
    void TearDown() override { sim::reset(); }

    void make_ring(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            ids_.push_back(buf_alloc_2d(system_, 512, 128, type_unsigned_8,
                                        attribute_grab_image + attribute_host_memory));
            recorder_.rows.push_back(reinterpret_cast<std::uint8_t*>(
                buf_inquire(ids_.back(), buffer_inquire_host_address)));
        }
    }
    void start()
    {
        dig_process(digitizer_, ids_.data(), static_cast<mil_int>(ids_.size()), process_start,
                    process_asynchronous, record_hook, &recorder_);
    }
    void stop()
    {
        dig_process(digitizer_, ids_.data(), static_cast<mil_int>(ids_.size()), process_stop,
                    process_synchronous, record_hook, &recorder_);
    }
    std::vector<hook_call> calls()
    {
        std::lock_guard guard(recorder_.lock);
        return recorder_.calls;
    }

    mil_id system_ = 0;
    mil_id digitizer_ = 0;
    std::vector<mil_id> ids_;
    hook_recorder recorder_;
};

// Buffers must be filled in array order, cyclically, each with the next 128 camera lines.
TEST_F(ImagingGrabTest, FillsBuffersInArrayOrderCyclically)
{
    make_ring(5);
    start();
    sim::pump(digitizer_, 13);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    stop();
    const auto seen = calls();
    ASSERT_EQ(seen.size(), 13u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].index, static_cast<mil_int>(i % 5));
        EXPECT_EQ(static_cast<mil_id>(seen[i].buffer), ids_[i % 5]);
        EXPECT_EQ(seen[i].first_tag, i * 128);
        EXPECT_EQ(seen[i].last_tag, i * 128 + 127);
    }
}

// Catches a frame-rate inquiry that answers a fixed figure instead of the frames per second
// the camera delivered in its latest grab (a recording given it would not span the grab's time),
// and one that goes on changing after the grab stopped.
TEST_F(ImagingGrabTest, FrameRateIsWhatTheLatestGrabDelivered)
{
    using clock = std::chrono::steady_clock;
    const auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const auto rate = [this] {
        return dig_inquire_double(digitizer_, digitizer_inquire_frame_rate);
    };
    make_ring(4);
    EXPECT_EQ(rate(), 0.0) << "no frame delivered yet";
    const auto before_start = clock::now();
    start();
    const auto after_start = clock::now();
    sim::pump(digitizer_, 30);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    const auto before_stop = clock::now();
    stop();
    const auto after_stop = clock::now();
    const double delivered = rate();
    EXPECT_GE(delivered, 30 / seconds(after_stop - before_start));
    EXPECT_LE(delivered, 30 / seconds(before_stop - after_start));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rate(), delivered) << "a stopped grab keeps its rate";
}

// Hook calls must never overlap, and a buffer must not change while its own hook runs.
TEST_F(ImagingGrabTest, HookCallsAreSerialAndTheirBufferStaysPut)
{
    make_ring(2);
    recorder_.slow = true;
    start();
    sim::pump(digitizer_, 20);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    stop();
    EXPECT_EQ(recorder_.overlaps.load(), 0);
    for (const hook_call& c : calls()) {
        EXPECT_TRUE(c.unchanged_during_call);
    }
}

// Stop must return only after the last hook call returned, and no call may follow it.
TEST_F(ImagingGrabTest, StopWaitsForTheLastHookCall)
{
    make_ring(3);
    recorder_.slow = true;
    sim::set_pacing(sim::pacing::free_run);
    sim::set_frame_rate(0.0);
    start();
    while (calls().size() < 5) {
        std::this_thread::yield();
    }
    stop();
    EXPECT_EQ(recorder_.inside.load(), 0);
    const std::size_t after_stop = calls().size();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls().size(), after_stop);
}

// A stop asked from inside the hook would wait for itself: it is refused with an error.
TEST_F(ImagingGrabTest, StopFromInsideTheHookIsRefused)
{
    make_ring(2);
    recorder_.stop_from_hook = true;
    start();
    sim::pump(digitizer_, 2);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    EXPECT_EQ(recorder_.stop_error, error_state);
    stop();
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_none);
}

// A second start while grabbing is refused; after a stop, a start grabs on, lines continuing.
TEST_F(ImagingGrabTest, RestartAfterStopContinuesTheLines)
{
    make_ring(4);
    start();
    start();
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_state);
    sim::pump(digitizer_, 3);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    stop();
    start();
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_none);
    sim::pump(digitizer_, 2);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    stop();
    const auto seen = calls();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3].index, 0) << "a new start begins at the first buffer";
    EXPECT_EQ(seen[3].first_tag, 3u * 128);
    EXPECT_EQ(sim::frames_grabbed(digitizer_), 5u);
}

// A buffer the library wrote into between two fills must get a whole new frame, not only
// new line tags.
TEST_F(ImagingGrabTest, LibraryWritesBetweenFillsAreRedrawn)
{
    make_ring(2);
    start();
    sim::pump(digitizer_, 2);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    buf_clear(ids_[0], 9.0);
    sim::pump(digitizer_, 2);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    stop();
    const std::uint8_t* row = recorder_.rows[0] + 5 * 512;
    EXPECT_EQ(sim::line_tag(row), 2u * 128 + 5);
    for (std::uint32_t x = 4; x < 512; ++x) {
        ASSERT_EQ(row[x], sim::line_value(2 * 128 + 5, x)) << x;
    }
}

// Ids that are not buffers are skipped: the hook only ever sees real buffers.
TEST_F(ImagingGrabTest, SkipsRingEntriesThatAreNotBuffers)
{
    make_ring(2);
    ids_.insert(ids_.begin() + 1, 0);
    recorder_.rows.insert(recorder_.rows.begin() + 1, nullptr);
    start();
    sim::pump(digitizer_, 6);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    stop();
    const auto seen = calls();
    ASSERT_EQ(seen.size(), 4u);
    for (const hook_call& c : seen) {
        EXPECT_NE(c.index, 1);
    }
}

// Freeing a grabbing digitizer stops its thread first; the listener sees every frame.
TEST_F(ImagingGrabTest, FreeWhileGrabbingStopsAndListenerSeesFrames)
{
    make_ring(2);
    std::atomic<std::uint64_t> heard{0};
    sim::set_frame_listener([&](mil_id, std::uint64_t) { heard.fetch_add(1); });
    start();
    sim::pump(digitizer_, 4);
    ASSERT_TRUE(sim::wait_pumped(digitizer_, generous));
    dig_free(digitizer_);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_none);
    EXPECT_EQ(heard.load(), 4u);
    EXPECT_EQ(recorder_.inside.load(), 0);
}

} // namespace
} // namespace imaging
