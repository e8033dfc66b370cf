#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/mil/generate_frame_cmd.h"
#include "station/acquisition/mil/sim_digitizer.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

using namespace std::chrono_literals;

// Counts the frames that reach it and remembers the size of the last one.
class counting_grabber : public grabber
{
  public:
    void positions(std::uint32_t* first, std::uint32_t* last) override { *first = *last = 0; }
    void reset() override {}
    void add_frame(const _matrix_2D& frame) override
    {
        std::lock_guard guard(lock_);
        ++frames_;
        width_ = frame.width();
        height_ = frame.height();
        changed_.notify_all();
    }
    bool extract(std::uint32_t, mem_buf_proxy*, std::uint32_t*) override { return false; }
    std::uint32_t frame_count() override
    {
        std::lock_guard guard(lock_);
        return frames_;
    }
    void poll_position() override {}
    bool still_available(std::uint32_t) override { return false; }
    bool range_ready(std::uint32_t, std::int32_t) override { return false; }
    VTracker* tracker() override { return nullptr; }
    void set_ppi(std::uint32_t) override {}

    bool wait_frames(std::uint32_t n)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 30s, [&] { return frames_ >= n; });
    }
    std::uint32_t width()
    {
        std::lock_guard guard(lock_);
        return width_;
    }
    std::uint32_t height()
    {
        std::lock_guard guard(lock_);
        return height_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint32_t frames_ = 0; // guarded by lock_
    std::uint32_t width_ = 0;  // guarded by lock_
    std::uint32_t height_ = 0; // guarded by lock_
};

struct profile_case
{
    std::uint32_t column;
    std::uint8_t value;
};

class SimProfileTest : public ::testing::TestWithParam<profile_case>
{
};

// The brightness profile across the width at its corners.
TEST_P(SimProfileTest, ProfileHasItsCornerValues)
{
    EXPECT_EQ(generate_frame_cmd::profile(GetParam().column), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Columns, SimProfileTest,
                         ::testing::Values(profile_case{0, 80}, profile_case{255, 255},
                                           profile_case{320, 112}, profile_case{464, 32},
                                           profile_case{511, 32}),
                         [](const auto& info) {
                             return "Column" + std::to_string(info.param.column);
                         });

// A seed whose first number switches the pattern off (and whose start row is the given one
// or later), so two renders with it differ only by the frame's offset.
std::uint32_t seed_without_pattern()
{
    for (std::uint32_t seed = 1;; ++seed) {
        random15 g;
        g.seed(seed);
        if ((g.next() & 0x200) == 0) {
            return seed;
        }
    }
}

mem_2D_buf render(std::uint32_t seed, std::uint32_t counter, std::uint32_t number)
{
    mem_2D_buf image;
    image.resize({512, 128});
    random15 g;
    g.seed(seed);
    generate_frame_cmd::render(image, counter, number, g);
    return image;
}

// Odd frames are one step darker; the second simulated digitizer is 64 brighter, wrapping.
TEST(SimFrameTest, FrameOffsetsFollowCounterAndNumber)
{
    const std::uint32_t seed = seed_without_pattern();
    const mem_2D_buf even = render(seed, 0, 0);
    const mem_2D_buf odd = render(seed, 1, 0);
    const mem_2D_buf second = render(seed, 0, 1);
    for (std::uint32_t x = 0; x < 512; ++x) {
        const int p = generate_frame_cmd::profile(x);
        for (std::uint32_t y = 0; y < 128; ++y) {
            const int e = even.data()[y * 512 + x];
            ASSERT_LE(std::abs(e - p), 16) << x << "," << y;
            if (p + 16 < 254) {
                ASSERT_EQ(e - odd.data()[y * 512 + x], 1) << x << "," << y;
            }
            if (p + 64 + 16 < 255) {
                ASSERT_EQ(second.data()[y * 512 + x] - e, 64) << x << "," << y;
            }
            if (p >= 192 && p + 16 < 255) {
                ASSERT_EQ(second.data()[y * 512 + x], e + 64 - 256) << "wraps at 256";
            }
        }
    }
}

// With the pattern switched on but starting at row 128 or later (frame 128 adds 128 to the
// start row), no pattern pixel appears.
TEST(SimFrameTest, PatternStartingBelowTheFrameLeavesNoMark)
{
    constexpr std::uint32_t counter = 128;
    for (std::uint32_t seed = 1; seed < 100000; ++seed) {
        random15 g;
        g.seed(seed);
        const std::uint32_t r = g.next();
        if ((r & 0x200) == 0 || (((r >> 8) + counter) & 0x1FF) < 128) {
            continue;
        }
        const mem_2D_buf image = render(seed, counter, 0);
        for (std::uint32_t x = 0; x < 512; ++x) {
            for (std::uint32_t y = 0; y < 128; ++y) {
                ASSERT_LE(
                    std::abs(int{image.data()[y * 512 + x]} - int{generate_frame_cmd::profile(x)}),
                    16);
            }
        }
        return;
    }
    FAIL() << "no seed with a late pattern";
}

// The generator stays in 15 bits, so the noise formula cannot overflow.
TEST(SimFrameTest, GeneratorStaysInFifteenBits)
{
    random15 g;
    g.seed(12345);
    std::uint32_t highest = 0;
    for (int i = 0; i < 100000; ++i) {
        highest = std::max(highest, g.next());
    }
    EXPECT_LE(highest, 32767u);
    EXPECT_GT(highest, 32000u);
}

class SimDigitizerTest : public ::testing::Test
{
  protected:
    image_buffer_registry images_;
    counting_grabber grabber_;
};

// Frames of the grabber's size flow once started; start on a running digitizer and stop on a
// stopped one do nothing; a start right after a stop waits for the old thread and runs again.
TEST_F(SimDigitizerTest, StartStopAndStartAgain)
{
    sim_digitizer d(0);
    d.stop();
    EXPECT_FALSE(d.is_running());
    d.attach_grabber(&grabber_);
    d.start();
    ASSERT_TRUE(d.is_running());
    d.start();
    ASSERT_TRUE(grabber_.wait_frames(3));
    EXPECT_EQ(grabber_.width(), 512u);
    EXPECT_EQ(grabber_.height(), 128u);
    d.stop();
    d.start();
    EXPECT_TRUE(d.is_running());
    const std::uint32_t seen = grabber_.frame_count();
    ASSERT_TRUE(grabber_.wait_frames(seen + 2));
    d.stop();
}

// A grabber is attached once, and never while running.
TEST_F(SimDigitizerTest, AttachOnlyOnceAndWhileStopped)
{
    sim_digitizer d(1);
    counting_grabber other;
    d.attach_grabber(nullptr);
    EXPECT_EQ(d.grabber(), nullptr);
    d.attach_grabber(&grabber_);
    d.attach_grabber(&other);
    EXPECT_EQ(d.grabber(), &grabber_);
    EXPECT_EQ(d.number(), 1u);
}

// Destroying a running digitizer stops and joins its thread before its queue goes.
TEST_F(SimDigitizerTest, DestroyWhileRunningIsSafe)
{
    auto d = std::make_unique<sim_digitizer>(0);
    d->attach_grabber(&grabber_);
    d->start();
    ASSERT_TRUE(grabber_.wait_frames(1));
    d.reset();
    const std::uint32_t seen = grabber_.frame_count();
    EXPECT_EQ(grabber_.frame_count(), seen);
}

} // namespace
