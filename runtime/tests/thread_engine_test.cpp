#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/os/os_thread.h"
#include "platform/os/tests/unprivileged_child.h"
#include "runtime/thread_context.h"
#include "runtime/thread_engine.h"
#include "runtime/win_dispatcher.h"
#include "runtime/win_sig.h"

namespace {

using namespace std::chrono_literals;

// A body that records what ran. Its run() waits on its close signal, or, with ignore_close,
// only on a signal nobody fires, so it ends only by the engine's stop request. A probe makes
// the running body report its priority.
class RecordingContext : public thread_context
{
  public:
    bool initialize() override
    {
        ++initialized;
        return init_result;
    }
    void run() override
    {
        ++runs;
        win_dispatcher d;
        d.add(ignore_close ? never_ : close_);
        d.add(probe);
        while (d.select(0xFFFFFFFF) == 1) {
            seen_priority = os::os_thread::current_priority();
            probe.clear();
            answered.fire();
        }
    }
    void cleanup() override
    {
        alive_in_cleanup = is_alive();
        ++cleanups;
    }
    void close() const override { close_.fire(); }
    // Takes back a close, so the body can run again.
    void reopen() { close_.clear(); }

    // Fires the probe and waits for the body to answer with its priority.
    int priority_now()
    {
        answered.clear();
        probe.fire();
        win_dispatcher d;
        d.add(answered);
        return d.select(10'000) == 0 ? seen_priority.load() : -99;
    }

    bool init_result = true;
    bool ignore_close = false;
    std::atomic<int> initialized{0}, runs{0}, cleanups{0};
    std::atomic<bool> alive_in_cleanup{true};
    std::atomic<int> seen_priority{-99};
    win_sig probe, answered;

  private:
    win_sig close_, never_;
};

// Waits, with a generous deadline, until the body has entered run().
bool reaches_run(const RecordingContext& c, int n = 1)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (c.runs < n) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ThreadEngineTest : public ::testing::Test
{
  protected:
    RecordingContext context_;
    thread_engine engine_;
};

} // namespace

// A start without a body, or a null body, must be refused rather than run a null pointer.
TEST_F(ThreadEngineTest, RefusesGoWithoutContextAndNullContext)
{
    EXPECT_FALSE(engine_.go(0));
    EXPECT_FALSE(engine_.set_context(nullptr));
    EXPECT_FALSE(engine_.running());
    EXPECT_TRUE(engine_.wait_on_exit(0));
}

// A second go must not start a second thread on the same context, and the context must not
// change under a running thread.
TEST_F(ThreadEngineTest, SecondGoAndContextChangeWhileRunningAreNoOps)
{
    RecordingContext other;
    ASSERT_TRUE(engine_.set_context(&context_));
    ASSERT_TRUE(engine_.go(0));
    ASSERT_TRUE(reaches_run(context_));
    EXPECT_TRUE(engine_.go(0));
    EXPECT_FALSE(engine_.set_context(&other));
    EXPECT_TRUE(context_.is_alive());
    context_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_EQ(context_.initialized, 1);
    EXPECT_EQ(other.initialized, 0);
    EXPECT_FALSE(context_.is_alive());
}

// A failed initialize must skip run but still clean up, and the engine must count as stopped.
TEST_F(ThreadEngineTest, FailedInitializeStillRunsCleanup)
{
    context_.init_result = false;
    ASSERT_TRUE(engine_.set_context(&context_));
    ASSERT_TRUE(engine_.go(0));
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_EQ(context_.runs, 0);
    EXPECT_EQ(context_.cleanups, 1);
    EXPECT_FALSE(context_.alive_in_cleanup);
}

// A stopped engine must start again, with the same or a new context.
TEST_F(ThreadEngineTest, RestartsAfterStop)
{
    ASSERT_TRUE(engine_.set_context(&context_));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(engine_.go(0));
        ASSERT_TRUE(reaches_run(context_, round));
        context_.close();
        ASSERT_TRUE(engine_.wait_on_exit(10'000));
        EXPECT_EQ(context_.cleanups, round);
        context_.reopen();
    }
    RecordingContext second;
    ASSERT_TRUE(engine_.set_context(&second));
    ASSERT_TRUE(engine_.go(0));
    ASSERT_TRUE(reaches_run(second));
    second.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

struct PriorityCase
{
    std::string name;
    int requested;
    int expected;
};

// Shown by GoogleTest in place of the bytes of the case.
void PrintTo(const PriorityCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThreadEnginePriorityTest : public ::testing::TestWithParam<PriorityCase>
{
};

// go must clamp to -15..15 before setting; levels the system does not know stay normal.
TEST_P(ThreadEnginePriorityTest, ClampsStartPriority)
{
    if (!os::os_thread::may_lower_priorities())
        GTEST_SKIP() << "this process may not raise threads";
    RecordingContext context;
    thread_engine engine;
    ASSERT_TRUE(engine.set_context(&context));
    ASSERT_TRUE(engine.go(GetParam().requested));
    EXPECT_EQ(context.priority_now(), GetParam().expected);
    context.close();
    EXPECT_TRUE(engine.wait_on_exit(10'000));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadEnginePriorityTest,
                         ::testing::ValuesIn(std::vector<PriorityCase>{
                             {"BelowRangeClampsToIdle", -20, -15},
                             {"AboveRangeClampsToTimeCritical", 99, 15},
                             {"Normal", 0, 0},
                             {"Highest", 2, 2},
                             {"UnknownLevelStaysNormal", 5, 0},
                         }),
                         [](const auto& info) { return info.param.name; });

// boost adds to the current level without clamp; a level the system refuses changes nothing.
TEST_F(ThreadEngineTest, BoostAddsToCurrentPriority)
{
    if (!os::os_thread::may_lower_priorities())
        GTEST_SKIP() << "this process may not raise threads again, so it lowers none";
    ASSERT_TRUE(engine_.set_context(&context_));
    ASSERT_TRUE(engine_.go(0));
    engine_.boost(-2);
    EXPECT_EQ(context_.priority_now(), -2);
    engine_.boost(-4);
    EXPECT_EQ(context_.priority_now(), -2);
    engine_.boost(2);
    EXPECT_EQ(context_.priority_now(), 0);
    context_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// The converter's steps for an ordinary user: lowered for an acquisition (-2), caught up (+4),
// back to normal (-2). The lowering could never be undone, so none may happen, and the body
// must see the level really in force. Runs as the user nobody when the suite runs as root.
TEST(ThreadEngineUnprivilegedTest, ConverterStepsLeaveAnOrdinaryUserAtNormal)
{
    const int result = os_test::run_unprivileged(
        [] {
            RecordingContext context;
            thread_engine engine;
            if (!engine.set_context(&context) || !engine.go(0))
                return 1;
            int failed = 0;
            for (int delta : {-2, 4, -2}) {
                engine.boost(delta);
                if (context.priority_now() != 0)
                    failed = 2;
            }
            context.close();
            return engine.wait_on_exit(10'000) ? failed : 3;
        },
        [] {
            const rlimit none{0, 0};
            return ::setrlimit(RLIMIT_NICE, &none) == 0;
        });
    EXPECT_EQ(result, 0);
}

// A body that ends by itself must give kill false; one that ignores close must be stopped
// (kill true) and must be gone, cleanup done, when kill returns.
TEST_F(ThreadEngineTest, KillStopsOnlyABodyThatIgnoresClose)
{
    ASSERT_TRUE(engine_.set_context(&context_));
    ASSERT_TRUE(engine_.go(0));
    ASSERT_TRUE(reaches_run(context_));
    context_.close();
    EXPECT_FALSE(engine_.kill(10'000));
    EXPECT_FALSE(engine_.kill(0));

    RecordingContext stubborn;
    stubborn.ignore_close = true;
    ASSERT_TRUE(engine_.set_context(&stubborn));
    ASSERT_TRUE(engine_.go(0));
    ASSERT_TRUE(reaches_run(stubborn));
    stubborn.close();
    EXPECT_TRUE(engine_.kill(0));
    EXPECT_FALSE(engine_.running());
    EXPECT_EQ(stubborn.cleanups, 1);
    EXPECT_FALSE(stubborn.is_alive());
}

// slow_kill must return with the thread gone even when the body ignores close.
TEST_F(ThreadEngineTest, SlowKillEndsStubbornBody)
{
    context_.ignore_close = true;
    ASSERT_TRUE(engine_.set_context(&context_));
    ASSERT_TRUE(engine_.go(0));
    ASSERT_TRUE(reaches_run(context_));
    context_.close();
    EXPECT_TRUE(engine_.slow_kill(20, 2));
    EXPECT_FALSE(engine_.running());
    EXPECT_EQ(context_.cleanups, 1);
}

// Destroying a running engine must not leave the thread using the context (which the test
// destroys right after).
TEST(ThreadEngineLifetimeTest, DestructorStopsStubbornThreadBeforeReturning)
{
    RecordingContext context;
    context.ignore_close = true;
    {
        thread_engine engine;
        ASSERT_TRUE(engine.set_context(&context));
        ASSERT_TRUE(engine.go(0));
        ASSERT_TRUE(reaches_run(context));
    }
    EXPECT_EQ(context.cleanups, 1);
    EXPECT_FALSE(context.is_alive());
}

// A body that ends at once must still be seen to end (its handle recorded before it runs).
TEST(ThreadEngineLifetimeTest, BodyEndingAtOnceIsSeenToEnd)
{
    for (int round = 0; round < 50; ++round) {
        RecordingContext context;
        context.init_result = false;
        thread_engine engine;
        ASSERT_TRUE(engine.set_context(&context));
        ASSERT_TRUE(engine.go(0));
        ASSERT_TRUE(engine.wait_on_exit(10'000)) << "round " << round;
        EXPECT_EQ(context.cleanups, 1);
    }
}
