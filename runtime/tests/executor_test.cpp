#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/executor.h"
#include "runtime/runnable.h"
#include "runtime/tests/fired_within.h"
#include "runtime/win_dispatcher.h"
#include "runtime/win_sig.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned long no_status = 0xFFFFFFFFul;

// Run() waits for the close event (or, with ignore_close, only for a signal nobody fires)
// unless wait is false, and then returns result.
class TestRunnable : public Runnable
{
  public:
    bool Init() override
    {
        ++inits;
        return init_result;
    }
    unsigned long Run() override
    {
        ++runs;
        in_run.fire();
        if (wait) {
            win_dispatcher d;
            d.add(ignore_close ? never_ : close_event());
            d.select(0xFFFFFFFF);
        }
        return result;
    }
    void Done() override { ++dones; }

    bool closed() const
    {
        win_dispatcher d;
        d.add(close_event());
        return d.select(0) == 0;
    }

    bool init_result = true;
    bool wait = true;
    bool ignore_close = false;
    unsigned long result = 7;
    std::atomic<int> inits{0}, runs{0}, dones{0};
    win_sig in_run;

  private:
    win_sig never_;
};

// Waits with a deadline until the executor's thread has ended.
unsigned long status_when_done(Executor& e, unsigned long active = 259)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    unsigned long s;
    while ((s = e.get_Status()) == active && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return s;
}

} // namespace

// A null runnable must be refused and leave the executor idle.
TEST(ExecutorTest, NullRunnableRefused)
{
    Executor e;
    EXPECT_FALSE(e.set_Runnable(nullptr, false));
    EXPECT_EQ(e.get_Status(), no_status);
    EXPECT_FALSE(e.RunIt(0));
    EXPECT_FALSE(e.is_Running());
}

// A ready executor must not run until RunIt; then Run's result becomes the exit code.
TEST(ExecutorTest, ReadyRunsOnlyAfterRunIt)
{
    TestRunnable r;
    r.wait = false;
    Executor e;
    ASSERT_TRUE(e.set_Runnable(&r, false));
    EXPECT_EQ(e.get_Status(), no_status);
    EXPECT_EQ(r.inits, 0);
    EXPECT_TRUE(e.RunIt(0));
    EXPECT_EQ(status_when_done(e), 7u);
    EXPECT_TRUE(e.get_InitStatus());
    EXPECT_EQ(r.dones, 1);
    EXPECT_EQ(e.get_Runnable(), &r);
}

// A failed Init must skip Run but not Done, and give exit code 0.
TEST(ExecutorTest, FailedInitSkipsRunButNotDone)
{
    TestRunnable r;
    r.init_result = false;
    Executor e;
    ASSERT_TRUE(e.set_Runnable(&r, true));
    EXPECT_EQ(status_when_done(e), 0u);
    EXPECT_FALSE(e.get_InitStatus());
    EXPECT_EQ(r.runs, 0);
    EXPECT_EQ(r.dones, 1);
}

// While Run is in progress the executor reports running and still active; a new runnable is
// refused then and the current one keeps running.
TEST(ExecutorTest, RunningStateAndRefusedReplacement)
{
    TestRunnable r, other;
    Executor e;
    ASSERT_TRUE(e.set_Runnable(&r, true));
    ASSERT_TRUE(fired_within(r.in_run, 10'000));
    EXPECT_TRUE(e.is_Running());
    EXPECT_EQ(e.get_Status(), 259u);
    EXPECT_FALSE(e.set_Runnable(&other, true));
    EXPECT_EQ(e.get_Runnable(), &r);
    r.Close();
    EXPECT_EQ(status_when_done(e), 7u);
}

// Destroying a running executor must close the runnable and return only after Run and Done.
TEST(ExecutorTest, DestructorClosesAndWaits)
{
    TestRunnable r;
    {
        Executor e;
        ASSERT_TRUE(e.set_Runnable(&r, true));
        ASSERT_TRUE(fired_within(r.in_run, 10'000));
    }
    EXPECT_TRUE(r.closed());
    EXPECT_EQ(r.dones, 1);
}

// An exit code equal to "still active" must not make the destructor wait for ever.
TEST(ExecutorTest, RunResultOfStillActiveDoesNotHang)
{
    TestRunnable r;
    r.wait = false;
    r.result = 259;
    {
        Executor e;
        ASSERT_TRUE(e.set_Runnable(&r, true));
        ASSERT_TRUE(fired_within(r.in_run, 10'000));
    }
    EXPECT_EQ(r.dones, 1);
}

// A ready thread that is replaced or destroyed must be released and joined without running.
TEST(ExecutorTest, GatedThreadReleasedWithoutRunning)
{
    TestRunnable first, second;
    second.wait = false;
    {
        Executor e;
        ASSERT_TRUE(e.set_Runnable(&first, false));
        ASSERT_TRUE(e.set_Runnable(&second, false));
        EXPECT_TRUE(e.RunIt(0));
        EXPECT_EQ(status_when_done(e), 7u);
        EXPECT_EQ(first.inits, 0);

        TestRunnable third;
        ASSERT_TRUE(e.set_Runnable(&third, false));
        EXPECT_EQ(second.dones, 1);
        ASSERT_TRUE(e.set_Runnable(&second, false));
        EXPECT_EQ(third.inits, 0);
    }
    EXPECT_EQ(second.inits, 1);
    EXPECT_TRUE(second.closed());
}

// Terminate must end a Run that ignores its close event but waits on the runtime's signals.
TEST(ExecutorTest, TerminateEndsRunIgnoringClose)
{
    TestRunnable r;
    r.ignore_close = true;
    Executor e;
    ASSERT_TRUE(e.set_Runnable(&r, true));
    ASSERT_TRUE(fired_within(r.in_run, 10'000));
    e.Terminate();
    EXPECT_EQ(status_when_done(e), 7u);
    EXPECT_EQ(r.dones, 1);
}

// A copy must have its own close event: closing one must not close the other.
TEST(RunnableTest, CopyHasOwnCloseEvent)
{
    class PlainRunnable : public Runnable
    {
      public:
        bool Init() override { return true; }
        unsigned long Run() override { return 0; }
        void Done() override {}
        bool closed() const
        {
            win_dispatcher d;
            d.add(close_event());
            return d.select(0) == 0;
        }
    };
    PlainRunnable a;
    PlainRunnable b(a);
    a.Close();
    EXPECT_TRUE(a.closed());
    EXPECT_FALSE(b.closed());
}
