#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/ui/tests/gui_test_support.h"
#include "platform/ui/window_registry.h"

namespace {

struct received
{
    std::uint32_t id;
    std::uint64_t wparam;
    std::int64_t lparam;
    bool on_gui_thread;
};

class WindowRegistryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        handle_ = window_registry::add([this](std::uint32_t id, std::uint64_t w, std::int64_t l) {
            got_.push_back(
                {id, w, l, QThread::currentThread() == QCoreApplication::instance()->thread()});
        });
    }
    void TearDown() override { window_registry::remove(handle_); }

    window_handle handle_ = 0;
    std::vector<received> got_;
};

// Catches handlers run on the posting thread, or messages reordered or lost on the way.
TEST_F(WindowRegistryTest, WorkerPostsArriveOnGuiThreadInOrder)
{
    constexpr int count = 500;
    std::atomic<int> accepted = 0;
    std::thread worker([&] {
        for (int i = 0; i < count; ++i) {
            if (post_message(handle_, 0x8040, static_cast<std::uint64_t>(i), -i))
                ++accepted;
        }
    });
    worker.join();
    ASSERT_TRUE(process_until([&] { return got_.size() == count; }));
    EXPECT_EQ(accepted, count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(got_[i].id, 0x8040u);
        EXPECT_EQ(got_[i].wparam, static_cast<std::uint64_t>(i));
        EXPECT_EQ(got_[i].lparam, -i);
        EXPECT_TRUE(got_[i].on_gui_thread);
    }
}

// Catches a post that is not delivered until a later event arrives (the sender never blocks,
// the message still comes).
TEST_F(WindowRegistryTest, PostDoesNotRunTheHandlerInline)
{
    ASSERT_TRUE(post_message(handle_, 1, 2, 3));
    EXPECT_TRUE(got_.empty());
    ASSERT_TRUE(process_until([&] { return got_.size() == 1; }));
}

// Catches a post to a destroyed window that reaches freed memory (run under ASan) or reports
// success.
TEST(WindowRegistryGoneTest, PostToDestroyedWindowFailsAndDoesNothing)
{
    int calls = 0;
    window_handle handle = window_registry::add([&](auto, auto, auto) { ++calls; });
    ASSERT_TRUE(post_message(handle, 1, 0, 0));
    window_registry::remove(handle);
    EXPECT_FALSE(post_message(handle, 2, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

// Catches a race between a worker's posts and the window's removal (run under ASan and TSan):
// posts before the removal may be queued, none is delivered after it.
TEST(WindowRegistryGoneTest, WorkerPostingWhileWindowIsDestroyed)
{
    std::atomic<int> calls = 0;
    window_handle handle = window_registry::add([&](auto, auto, auto) { ++calls; });
    std::atomic<bool> refused = false;
    std::atomic<int> sent = 0;
    std::thread worker([&] {
        while (!refused) {
            if (post_message(handle, 7, 0, 0))
                ++sent;
            else
                refused = true;
        }
    });
    ASSERT_TRUE(process_until([&] { return sent > 50; }));
    window_registry::remove(handle);
    worker.join();
    int after_removal = calls;
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, after_removal);
    EXPECT_FALSE(post_message(handle, 7, 0, 0));
}

// Catches handles reused after removal, which would deliver to the wrong window.
TEST(WindowRegistryGoneTest, HandlesAreNotReused)
{
    window_handle first = window_registry::add([](auto, auto, auto) {});
    window_registry::remove(first);
    window_handle second = window_registry::add([](auto, auto, auto) {});
    EXPECT_NE(first, second);
    EXPECT_NE(first, 0u);
    window_registry::remove(second);
}

} // namespace
