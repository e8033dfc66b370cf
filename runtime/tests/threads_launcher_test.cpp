#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/sleep.h"
#include "runtime/tests/fired_within.h"
#include "runtime/thread_context_i.h"
#include "runtime/threads_launcher.h"
#include "runtime/win_sig.h"

namespace {

using namespace std::chrono_literals;

// Records the stop flag of every pass. Passes take step_ms; with block_step a pass waits for
// release to fire, with block_cleanup the clean-up does.
class StepContext : public thread_context_i
{
  public:
    bool run_step(bool stop) override
    {
        {
            std::lock_guard lock(mutex_);
            stops_.push_back(stop);
        }
        entered.fire();
        if (throw_in_step)
            throw std::runtime_error("step failed");
        if (block_step)
            fired_within(release, 0xFFFFFFFF);
        else
            os::sleep_ms(step_ms);
        return steps_wanted < 0 || --steps_wanted > 0;
    }
    bool initialize() override
    {
        ++initialized;
        if (throw_in_init)
            throw std::runtime_error("initialize failed");
        return init_result;
    }
    void cleanup() override
    {
        ++cleanups;
        if (block_cleanup) {
            in_cleanup.fire();
            fired_within(release, 0xFFFFFFFF);
        }
    }

    std::vector<bool> stops()
    {
        std::lock_guard lock(mutex_);
        return stops_;
    }

    bool init_result = true;
    bool block_step = false;
    bool block_cleanup = false;
    bool throw_in_step = false;
    bool throw_in_init = false;
    unsigned step_ms = 1;
    int steps_wanted = -1; // passes until run_step returns false; -1 for ever
    std::atomic<int> initialized{0}, cleanups{0};
    win_sig entered, in_cleanup, release;

  private:
    std::mutex mutex_;
    std::vector<bool> stops_;
};

class ThreadsLauncherTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // touch_down answers false at once for a thread not yet started, so it is repeated
        // until the entry is gone.
        context_.release.fire();
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!launcher_.wait_released(&context_, 0)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            launcher_.touch_down(&context_);
            std::this_thread::yield();
        }
    }

    threads_launcher launcher_;
    StepContext context_;
};

} // namespace

// A stop must lead to exactly one more pass, with stop true, and then to the thread's end.
TEST_F(ThreadsLauncherTest, TouchDownGivesExactlyOneStopPass)
{
    ASSERT_TRUE(launcher_.launch(&context_));
    ASSERT_TRUE(fired_within(context_.entered, 10'000));
    EXPECT_TRUE(launcher_.is_thread_running(&context_));
    EXPECT_TRUE(launcher_.touch_down(&context_));
    EXPECT_FALSE(launcher_.is_thread_running(&context_));
    std::vector<bool> stops = context_.stops();
    ASSERT_FALSE(stops.empty());
    EXPECT_TRUE(stops.back());
    EXPECT_EQ(std::count(stops.begin(), stops.end(), true), 1);
    EXPECT_EQ(context_.cleanups, 1);
}

// A body that ignores the stop flag must still end: the loop starts no pass once the run
// flag is clear.
TEST_F(ThreadsLauncherTest, BodyIgnoringStopFlagStillEnds)
{
    context_.step_ms = 20;
    ASSERT_TRUE(launcher_.launch(&context_));
    ASSERT_TRUE(fired_within(context_.entered, 10'000));
    EXPECT_TRUE(launcher_.touch_down(&context_));
    EXPECT_EQ(context_.cleanups, 1);
}

// A second launch of a running context would run two threads on one body.
TEST_F(ThreadsLauncherTest, DoubleLaunchRefusedUntilFirstEnds)
{
    ASSERT_TRUE(launcher_.launch(&context_));
    threads_launcher other;
    EXPECT_FALSE(other.launch(&context_));
    ASSERT_TRUE(fired_within(context_.entered, 10'000));
    EXPECT_TRUE(other.touch_down(&context_));
    EXPECT_TRUE(launcher_.launch(&context_));
    EXPECT_EQ(context_.initialized, 2);
}

// Stopping a context that was never launched must not wait or touch anything.
TEST_F(ThreadsLauncherTest, TouchDownOfUnknownContextIsFalse)
{
    StepContext never;
    EXPECT_FALSE(launcher_.touch_down(&never));
    EXPECT_FALSE(launcher_.touch_down(nullptr));
    EXPECT_FALSE(launcher_.launch(nullptr));
    EXPECT_TRUE(launcher_.wait_released(&never, 0));
}

// A body that ends by itself must clean up once and leave no entry behind.
TEST_F(ThreadsLauncherTest, BodyEndingOnFirstPassRemovesItsEntry)
{
    context_.steps_wanted = 1;
    ASSERT_TRUE(launcher_.launch(&context_));
    EXPECT_TRUE(launcher_.wait_released(&context_, 10'000));
    EXPECT_EQ(context_.cleanups, 1);
    EXPECT_EQ(context_.stops().size(), 1u);
    EXPECT_FALSE(launcher_.is_thread_running(&context_));
}

// A failed initialize must refuse the launch without cleanup and without an entry.
TEST_F(ThreadsLauncherTest, FailedInitializeRefusesLaunch)
{
    context_.init_result = false;
    EXPECT_FALSE(launcher_.launch(&context_));
    EXPECT_EQ(context_.cleanups, 0);
    EXPECT_TRUE(launcher_.wait_released(&context_, 0));
    context_.init_result = true;
    EXPECT_TRUE(launcher_.launch(&context_));
}

// A throwing initialize must not leave an entry that refuses every later launch.
TEST_F(ThreadsLauncherTest, ThrowingInitializeRefusesLaunchWithoutEntry)
{
    context_.throw_in_init = true;
    EXPECT_FALSE(launcher_.launch(&context_));
    EXPECT_TRUE(launcher_.wait_released(&context_, 0));
    context_.throw_in_init = false;
    EXPECT_TRUE(launcher_.launch(&context_));
}

// A thread still in cleanup uses its context: the wait must not report it released then,
// although the thread no longer counts as running.
TEST_F(ThreadsLauncherTest, ThreadInCleanupIsNotReleased)
{
    context_.steps_wanted = 1;
    context_.block_cleanup = true;
    ASSERT_TRUE(launcher_.launch(&context_));
    ASSERT_TRUE(fired_within(context_.in_cleanup, 10'000));
    EXPECT_FALSE(launcher_.is_thread_running(&context_));
    EXPECT_FALSE(launcher_.wait_released(&context_, 50));
    context_.release.fire();
    EXPECT_TRUE(launcher_.wait_released(&context_, 10'000));
}

// A pass that never returns blocks the stop: touch_down must give false and keep the entry,
// so the owner does not delete a context in use.
TEST_F(ThreadsLauncherTest, BlockedPassKeepsEntryAfterTouchDown)
{
    context_.block_step = true;
    ASSERT_TRUE(launcher_.launch(&context_));
    ASSERT_TRUE(fired_within(context_.entered, 10'000));
    EXPECT_FALSE(launcher_.touch_down(&context_));
    EXPECT_FALSE(launcher_.wait_released(&context_, 0));
    context_.release.fire();
    EXPECT_TRUE(launcher_.wait_released(&context_, 10'000));
    EXPECT_EQ(context_.cleanups, 1);
}

// An exception from a pass must neither end the process nor leave the entry behind.
TEST_F(ThreadsLauncherTest, ThrowingPassStillCleansUpAndUnregisters)
{
    context_.throw_in_step = true;
    ASSERT_TRUE(launcher_.launch(&context_));
    EXPECT_TRUE(launcher_.wait_released(&context_, 10'000));
    EXPECT_EQ(context_.cleanups, 1);
}
