#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "link/thr.h"
#include "link/tsk.h"

namespace {

using namespace std::chrono_literals;

// A task that records its steps and runs until stopped.
class gated_task : public peltra::tsk
{
  public:
    explicit gated_task(bool opens = true) : opens_(opens) {}

    void stop() override
    {
        std::lock_guard guard(lock_);
        stopped_ = true;
        cv_.notify_all();
    }
    bool open() override
    {
        ++opens_called;
        return opens_;
    }
    void run() override
    {
        ++runs;
        std::unique_lock guard(lock_);
        cv_.wait(guard, [this] { return stopped_; });
    }
    void close() override { ++closes; }

    std::atomic<int> opens_called{0};
    std::atomic<int> runs{0};
    std::atomic<int> closes{0};

  private:
    bool opens_;
    std::mutex lock_;
    std::condition_variable cv_;
    bool stopped_ = false;
};

// Catches a run after a failed open, or a close that is skipped.
TEST(ChannelTaskTest, ExecuteClosesEvenWhenOpenFails)
{
    gated_task t(false);
    t.execute();
    EXPECT_EQ(t.opens_called, 1);
    EXPECT_EQ(t.runs, 0);
    EXPECT_EQ(t.closes, 1);
}

// Catches a second start that makes a second thread, a join that returns early, or a task
// switched under a running thread.
TEST(ChannelThreadTest, RunsTaskOnceUntilStoppedAndJoined)
{
    gated_task t, other;
    peltra::thr th;
    th.set_task(&t);
    ASSERT_TRUE(th.start());
    ASSERT_TRUE(th.start());
    EXPECT_TRUE(th.is_running());
    th.set_task(&other);
    EXPECT_EQ(th.task(), &t);
    t.stop();
    th.join();
    EXPECT_FALSE(th.is_running());
    EXPECT_EQ(t.runs, 1);
    EXPECT_EQ(t.closes, 1);
    EXPECT_EQ(other.opens_called, 0);
}

// Catches a thread body that touches a missing task.
TEST(ChannelThreadTest, ThreadWithoutTaskEndsAtOnce)
{
    EXPECT_EQ(peltra::channel_thread_proc(nullptr), 0u);
    peltra::thr th;
    ASSERT_TRUE(th.start());
    th.join();
    EXPECT_FALSE(th.is_running());
}

// Catches a join that gives up and returns while the thread still runs (its task would be
// deleted under it).
TEST(ChannelThreadTest, JoinOutlastsTheLimitUntilTheThreadEnds)
{
    gated_task t;
    peltra::thr th;
    th.set_task(&t);
    ASSERT_TRUE(th.start());
    std::thread late([&] {
        std::this_thread::sleep_for(5500ms);
        t.stop();
    });
    th.join();
    EXPECT_EQ(t.closes, 1);
    late.join();
}

} // namespace
