#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dyn_th_commander.h"
#include "runtime/dynamic_cmd_processor.h"
#include "runtime/tests/fired_within.h"
#include "runtime/thread_engine.h"
#include "runtime/win_sig.h"
#include "runtime/win_th_cmd.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Runs when its trigger is set: clears the trigger, counts and answers.
class EchoCmd : public win_th_cmd
{
  public:
    EchoCmd(const win_sig& trigger, const win_sig& answer, std::atomic<int>& runs)
        : trigger_(&trigger), answer_(&answer), runs_(&runs)
    {
    }
    bool do_cmd() override
    {
        trigger_->clear();
        ++*runs_;
        answer_->fire();
        return true;
    }
    win_th_cmd* clone_win_th_cmd() const override { return new EchoCmd(*this); }
    const win_sig_base& get_signal() const override { return *trigger_; }

  private:
    const win_sig* trigger_;
    const win_sig* answer_;
    std::atomic<int>* runs_;
};

class CountCmd : public clonable_cmd
{
  public:
    explicit CountCmd(std::atomic<int>& runs) : runs_(&runs) {}
    bool do_cmd() override
    {
        ++*runs_;
        return true;
    }
    clonable_cmd* clone() const override { return new CountCmd(*this); }

  private:
    std::atomic<int>* runs_;
};

class DynamicCmdProcessorTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        processor_.close();
        engine_.slow_kill(100, 5);
    }

    bool start() { return engine_.set_context(&processor_) && engine_.go(0); }

    dynamic_cmd_processor processor_;
    thread_engine engine_;
};

} // namespace

// Built-in commands take two tags, so a processor's first own command has the third tag
// after the ones its processor took; tags never repeat across processors.
TEST(DynamicCmdProcessorTagsTest, TagsAreProcessWideAndSkipBuiltIns)
{
    win_sig s, a;
    std::atomic<int> runs{0};
    unsigned long first = 0, second = 0;
    dynamic_cmd_processor p1;
    ASSERT_TRUE(p1.add_cmd(EchoCmd(s, a, runs), first));
    dynamic_cmd_processor p2;
    ASSERT_TRUE(p2.add_cmd(EchoCmd(s, a, runs), second));
    EXPECT_EQ(second, first + 3);
}

// The pending list holds 64 at most, the two built-ins included; a refused add must leave
// the caller's tag alone.
TEST(DynamicCmdProcessorTagsTest, SixtyThirdOwnCommandRefused)
{
    win_sig s, a;
    std::atomic<int> runs{0};
    dynamic_cmd_processor p;
    unsigned long tag = 0;
    for (int i = 0; i < 62; ++i)
        ASSERT_TRUE(p.add_cmd(EchoCmd(s, a, runs), tag)) << i;
    unsigned long kept = 12345;
    EXPECT_FALSE(p.add_cmd(EchoCmd(s, a, runs), kept));
    EXPECT_EQ(kept, 12345u);
    EXPECT_TRUE(p.remove_cmd(tag));
    EXPECT_FALSE(p.remove_cmd(tag));
    EXPECT_TRUE(p.add_cmd(EchoCmd(s, a, runs), kept));
}

// A processor that never gets commands must still stop on close().
TEST_F(DynamicCmdProcessorTest, StopsOnClose)
{
    ASSERT_TRUE(start());
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// A command added while the processor runs must be picked up through the list-changed signal
// and then be run for its own signal; a removed one must no longer run.
TEST_F(DynamicCmdProcessorTest, CommandAddedWhileRunningIsRunAndRemovedIsNot)
{
    processor_.set_timeout(0xFFFFFFFF);
    ASSERT_TRUE(start());
    win_sig trigger, answer;
    std::atomic<int> runs{0};
    unsigned long tag = 0;
    ASSERT_TRUE(processor_.add_cmd(EchoCmd(trigger, answer, runs), tag));
    trigger.fire();
    ASSERT_TRUE(fired_within(answer, 10'000));
    EXPECT_EQ(runs, 1);

    ASSERT_TRUE(processor_.remove_cmd(tag));
    // A second command shows when the removal has been taken over.
    win_sig probe, probed;
    std::atomic<int> probes{0};
    unsigned long probe_tag = 0;
    ASSERT_TRUE(processor_.add_cmd(EchoCmd(probe, probed, probes), probe_tag));
    probe.fire();
    ASSERT_TRUE(fired_within(probed, 10'000));
    answer.clear();
    trigger.fire();
    EXPECT_FALSE(fired_within(answer, 100));
    EXPECT_EQ(runs, 1);
    // The commands refer to this test's signals: stop before they go.
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// The time-out command must run once per cycle, after a time-out as after a command.
TEST_F(DynamicCmdProcessorTest, TimeoutCommandRunsAfterEveryCycle)
{
    std::atomic<int> ticks{0};
    CountCmd tick(ticks);
    ASSERT_TRUE(processor_.set_timeout_cmd(&tick));
    processor_.set_timeout(5);
    ASSERT_TRUE(start());
    auto deadline = steady_clock::now() + 10s;
    while (ticks < 3 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(ticks, 3);
    EXPECT_FALSE(processor_.set_timeout_cmd(nullptr));
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// Optional commands are independent slots: removing the time-out command must keep the
// initialise command, whose failure skips the loop but not the clean-up.
TEST_F(DynamicCmdProcessorTest, OptionalSlotsAreIndependent)
{
    class FailCmd : public clonable_cmd
    {
      public:
        explicit FailCmd(std::atomic<int>& runs) : runs_(&runs) {}
        bool do_cmd() override
        {
            ++*runs_;
            return false;
        }
        clonable_cmd* clone() const override { return new FailCmd(*this); }

      private:
        std::atomic<int>* runs_;
    };
    std::atomic<int> inits{0}, ticks{0}, cleanups{0};
    FailCmd init(inits);
    CountCmd tick(ticks), clean(cleanups);
    ASSERT_TRUE(processor_.set_init_cmd(&init));
    ASSERT_TRUE(processor_.set_timeout_cmd(&tick));
    ASSERT_TRUE(processor_.set_cleanup_cmd(&clean));
    ASSERT_TRUE(processor_.set_timeout_cmd(nullptr));
    ASSERT_TRUE(start());
    ASSERT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(cleanups, 1);
}

// A clean-up command that throws must still leave the processor not initialised, so that it
// can be set up and started again.
TEST_F(DynamicCmdProcessorTest, ThrowingCleanupStillResetsTheProcessor)
{
    class ThrowCmd : public clonable_cmd
    {
      public:
        bool do_cmd() override { throw std::runtime_error("clean-up failed"); }
        clonable_cmd* clone() const override { return new ThrowCmd(*this); }
    };
    ThrowCmd thrower;
    ASSERT_TRUE(processor_.set_cleanup_cmd(&thrower));
    ASSERT_TRUE(start());
    processor_.close();
    ASSERT_TRUE(engine_.wait_on_exit(10'000));

    EXPECT_TRUE(processor_.set_cleanup_cmd(nullptr));
    win_sig trigger, answer;
    std::atomic<int> runs{0};
    unsigned long tag = 0;
    ASSERT_TRUE(processor_.add_cmd(EchoCmd(trigger, answer, runs), tag));
    ASSERT_TRUE(engine_.go(0));
    trigger.fire();
    EXPECT_TRUE(fired_within(answer, 10'000)) << "the restarted processor closed at once";
    EXPECT_TRUE(engine_.running());
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// An empty commander must sleep the time-out rather than return at once.
TEST(DynThCommanderTest, EmptySleepsTimeOut)
{
    dyn_th_commander c;
    auto start = steady_clock::now();
    EXPECT_FALSE(c.select_cmd(50));
    EXPECT_GE(steady_clock::now() - start, milliseconds(45));
    EXPECT_EQ(c.size(), 0u);
}

// The list keeps its order; current is the winner's position in the wait order and the
// command at current waits last in the next cycle.
TEST(DynThCommanderTest, CurrentIsAppliedToListOrder)
{
    win_sig a, b, answer;
    std::atomic<int> runs_a{0}, runs_b{0};
    dyn_th_commander c;
    unsigned long ta = 0, tb = 0;
    ASSERT_TRUE(c.add(EchoCmd(a, answer, runs_a), ta));
    ASSERT_TRUE(c.add(EchoCmd(b, answer, runs_b), tb));
    EXPECT_NE(ta, tb);
    a.fire();
    b.fire();
    // current 0: wait order B, A, so B runs (and clears its signal).
    EXPECT_TRUE(c.select_cmd(1000));
    EXPECT_EQ(runs_b, 1);
    b.fire();
    // current 0 again (B was first in the wait order): B, A once more.
    EXPECT_TRUE(c.select_cmd(1000));
    EXPECT_EQ(runs_b, 2);
    EXPECT_EQ(runs_a, 0);
    // With only A set, A wins at position 1; current 1 names B in the list, so B waits last.
    EXPECT_TRUE(c.select_cmd(1000));
    EXPECT_EQ(runs_a, 1);
    dyn_th_commander copy(c);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_TRUE(copy.remove(ta));
    EXPECT_FALSE(copy.remove(ta));
    EXPECT_EQ(c.size(), 2u);
}
