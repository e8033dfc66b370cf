#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/tests/test_support_grabber.h"
#include "station/acquisition/positions/vtracker.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/images/memblock_proxy.h"
#include "station/core/images/size_2D.h"

namespace {

using testing::_;
using testing::Return;

class mock_grabber : public grabber
{
  public:
    MOCK_METHOD(void, set_simulation, (std::uint8_t), (override));
    MOCK_METHOD(void, positions, (std::uint32_t*, std::uint32_t*), (override));
    MOCK_METHOD(void, reset, (), (override));
    MOCK_METHOD(void, add_frame, (const _matrix_2D&), (override));
    MOCK_METHOD(bool, extract, (std::uint32_t, mem_buf_proxy*, std::uint32_t*), (override));
    MOCK_METHOD(std::uint32_t, frame_count, (), (override));
    MOCK_METHOD(void, poll_position, (), (override));
    MOCK_METHOD(bool, still_available, (std::uint32_t), (override));
    MOCK_METHOD(bool, range_ready, (std::uint32_t, std::int32_t), (override));
    MOCK_METHOD(VTracker*, tracker, (), (override));
    MOCK_METHOD(void, set_ppi, (std::uint32_t), (override));
};

// An extraction that holds until the test lets it go, and notes whether the target switch
// had already finished by the time it returned.
class gated_grabber : public counting_grabber
{
  public:
    bool extract(std::uint32_t, mem_buf_proxy*, std::uint32_t*) override
    {
        entered = true;
        while (!released) {
            std::this_thread::yield();
        }
        switched_during_extract = switched->load();
        return true;
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
    std::atomic<bool>* switched = nullptr;
    bool switched_during_extract = false;
};

class throwing_grabber : public counting_grabber
{
  public:
    bool extract(std::uint32_t, mem_buf_proxy*, std::uint32_t*) override
    {
        throw std::runtime_error("cut failed");
    }
};

// Without a target every query must give its neutral answer and write only what it says,
// and frames must vanish rather than reach a later target.
TEST(ProxyGrabberTest, WithoutTargetAnswersNeutrally)
{
    proxy_grabber proxy;
    std::uint32_t first = 7;
    std::uint32_t last = 9;
    proxy.positions(&first, &last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
    std::uint32_t status = 5;
    EXPECT_FALSE(proxy.extract(100, nullptr, &status));
    EXPECT_EQ(status, 5u);
    EXPECT_FALSE(proxy.still_available(100));
    EXPECT_FALSE(proxy.range_ready(100, 2304));
    EXPECT_EQ(proxy.frame_count(), 0u);
    EXPECT_EQ(proxy.tracker(), nullptr);
    std::uint8_t pixels[4] = {};
    memblock_proxy frame;
    frame.set_data(pixels);
    proxy.add_frame(frame);
    proxy.set_simulation(1);
    proxy.reset();
    proxy.poll_position();
    proxy.set_ppi(32);
    counting_grabber target;
    proxy.set_target(&target);
    EXPECT_TRUE(target.frames.empty());
    size_2D size;
    proxy.frame_size(&size);
    EXPECT_EQ(size, (size_2D{512, 128}));
}

// Catches a slot that reaches the wrong operation, changes an argument or drops a result.
TEST(ProxyGrabberTest, ForwardsEverySlotWithItsArgumentsAndResult)
{
    mock_grabber target;
    proxy_grabber proxy;
    proxy.set_target(&target);
    VTracker tracker;
    std::uint32_t status = 0;
    std::uint8_t pixels[4] = {};
    memblock_proxy frame;
    frame.set_data(pixels);

    EXPECT_CALL(target, set_simulation(1));
    EXPECT_CALL(target, reset());
    EXPECT_CALL(target, add_frame(testing::Ref(frame)));
    EXPECT_CALL(target, extract(840, nullptr, &status)).WillOnce(Return(true));
    EXPECT_CALL(target, frame_count()).WillOnce(Return(5401u));
    EXPECT_CALL(target, poll_position());
    EXPECT_CALL(target, still_available(53888)).WillOnce(Return(true));
    EXPECT_CALL(target, range_ready(10128, 2304)).WillOnce(Return(true));
    EXPECT_CALL(target, tracker()).WillOnce(Return(&tracker));
    EXPECT_CALL(target, set_ppi(32));
    EXPECT_CALL(target, positions(_, _)).WillOnce([](std::uint32_t* first, std::uint32_t* last) {
        *first = 22;
        *last = 115221;
    });

    proxy.set_simulation(1);
    proxy.reset();
    proxy.add_frame(frame);
    EXPECT_TRUE(proxy.extract(840, nullptr, &status));
    EXPECT_EQ(proxy.frame_count(), 5401u);
    proxy.poll_position();
    EXPECT_TRUE(proxy.still_available(53888));
    EXPECT_TRUE(proxy.range_ready(10128, 2304));
    EXPECT_EQ(proxy.tracker(), &tracker);
    proxy.set_ppi(32);
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    proxy.positions(&first, &last);
    EXPECT_EQ(first, 22u);
    EXPECT_EQ(last, 115221u);
}

// A target that writes only the last position (the set-up grabber) must read 0 as first.
TEST(ProxyGrabberTest, PositionsAreZeroedBeforeTheTargetIsAsked)
{
    mock_grabber target;
    proxy_grabber proxy;
    proxy.set_target(&target);
    EXPECT_CALL(target, positions(_, _)).WillOnce([](std::uint32_t*, std::uint32_t* last) {
        *last = 2304;
    });
    std::uint32_t first = 99;
    std::uint32_t last = 99;
    proxy.positions(&first, &last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 2304u);
}

// Catches a target switch that does not wait for a cut in progress, so that one call would
// run half in the old grabber and the next already in the new one.
TEST(ProxyGrabberTest, SwitchingTargetWaitsForARunningExtract)
{
    std::atomic<bool> switched{false};
    gated_grabber old_target;
    old_target.switched = &switched;
    counting_grabber new_target;
    proxy_grabber proxy;
    proxy.set_target(&old_target);

    std::thread cutter([&] {
        std::uint32_t status = 0;
        proxy.extract(0, nullptr, &status);
    });
    while (!old_target.entered) {
        std::this_thread::yield();
    }
    std::thread switcher([&] {
        proxy.set_target(&new_target);
        switched = true;
    });
    // Gives an unlocked switch ample time to finish while the cut is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(switched);
    old_target.released = true;
    cutter.join();
    switcher.join();
    EXPECT_FALSE(old_target.switched_during_extract);
    EXPECT_EQ(proxy.frame_count(), 0u);
    std::uint8_t pixels[4] = {};
    memblock_proxy frame;
    frame.set_data(pixels);
    proxy.add_frame(frame);
    EXPECT_EQ(new_target.frames.size(), 1u);
}

// Catches the proxy's changes fired before the frame is stored or the position polled (a
// waiter woken then finds the old track and sleeps through the frame), not fired at all, or
// fired for a call that reached no grabber.
TEST(ProxyGrabberTest, FramesAndPollsFireChangesOnceDone)
{
    mock_grabber target;
    proxy_grabber proxy;
    std::uint8_t pixels[4] = {};
    memblock_proxy frame;
    frame.set_data(pixels);
    proxy.add_frame(frame);
    proxy.poll_position();
    EXPECT_EQ(proxy.changes().count(), 0u);

    proxy.set_target(&target);
    std::vector<std::uint64_t> inside;
    EXPECT_CALL(target, add_frame(_)).WillOnce([&](const _matrix_2D&) {
        inside.push_back(proxy.changes().count());
    });
    EXPECT_CALL(target, poll_position()).WillOnce([&] {
        inside.push_back(proxy.changes().count());
    });
    EXPECT_CALL(target, range_ready(_, _)).WillOnce(Return(false));
    proxy.add_frame(frame);
    proxy.poll_position();
    proxy.range_ready(0, 2304);
    EXPECT_EQ(inside, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(proxy.changes().count(), 2u);
}

// A target that throws must not leave the proxy locked for the other threads.
TEST(ProxyGrabberTest, LockIsReleasedWhenTheTargetThrows)
{
    throwing_grabber target;
    proxy_grabber proxy;
    proxy.set_target(&target);
    std::uint32_t status = 0;
    EXPECT_THROW(proxy.extract(0, nullptr, &status), std::runtime_error);
    std::thread other([&] { proxy.set_target(nullptr); });
    other.join();
    EXPECT_EQ(proxy.frame_count(), 0u);
}

} // namespace
