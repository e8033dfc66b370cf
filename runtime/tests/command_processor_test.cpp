#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/command_processor.h"
#include "runtime/tests/fired_within.h"
#include "runtime/thread_engine.h"
#include "runtime/win_sig.h"
#include "runtime/win_th_cmd.h"
#include "runtime/win_th_commander.h"

namespace {

using namespace std::chrono_literals;

// Shared state of a "perform" command: a queue of work items whose signal stays set while
// items wait, as the converter's job queue is.
struct WorkQueue
{
    win_sig ready;
    std::atomic<int> items{0};
    std::atomic<int> done{0};

    void fill(int n)
    {
        items = n;
        ready.fire();
    }
};

class PerformCmd : public win_th_cmd
{
  public:
    explicit PerformCmd(WorkQueue& q) : q_(&q) {}
    bool do_cmd() override
    {
        if (--q_->items <= 0)
            q_->ready.clear();
        ++q_->done;
        return true;
    }
    win_th_cmd* clone_win_th_cmd() const override { return new PerformCmd(*this); }
    const win_sig_base& get_signal() const override { return q_->ready; }

  private:
    WorkQueue* q_;
};

// Fires a signal when run; counts its runs. Used as initialise and clean-up command.
class NotifyCmd : public clonable_cmd
{
  public:
    NotifyCmd(win_sig& sig, std::atomic<int>& runs, bool result = true)
        : sig_(&sig), runs_(&runs), result_(result)
    {
    }
    bool do_cmd() override
    {
        ++*runs_;
        sig_->fire();
        return result_;
    }
    clonable_cmd* clone() const override { return new NotifyCmd(*this); }

  private:
    win_sig* sig_;
    std::atomic<int>* runs_;
    bool result_;
};

// Waits, with a generous deadline, until counter reaches n.
bool reaches(const std::atomic<int>& counter, int n)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (counter < n) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class CommandProcessorTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        processor_.close();
        engine_.slow_kill(100, 5);
    }

    bool start() { return engine_.set_context(&processor_) && engine_.go(0); }

    command_processor processor_;
    thread_engine engine_;
};

} // namespace

// A processor without commands must still hold its close command, or close() never ends it.
TEST_F(CommandProcessorTest, WithoutCommandsStopsOnClose)
{
    ASSERT_TRUE(start());
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// set_commander must add a fresh close command after the given ones (an empty commander
// included), or the processor could not be closed.
TEST_F(CommandProcessorTest, EmptyCommanderKeepsCloseCommand)
{
    win_th_commander empty;
    ASSERT_TRUE(processor_.set_commander(empty));
    ASSERT_TRUE(start());
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// Stopped with work queued and its signal always set, the close command must win within two
// cycles; a rotation that keeps the perform command in front would drain the queue first.
TEST_F(CommandProcessorTest, CloseRunsWithinTwoCyclesWhileWorkQueued)
{
    WorkQueue q;
    q.fill(100'000);
    win_th_commander commands;
    commands.add(PerformCmd(q));
    ASSERT_TRUE(processor_.set_commander(commands));
    processor_.enable_shuffling(true);
    processor_.close();
    ASSERT_TRUE(start());
    ASSERT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_LE(q.done, 1);
}

// The same while the perform command is already busy when close comes from another thread.
TEST_F(CommandProcessorTest, CloseFromAnotherThreadEndsBusyProcessorPromptly)
{
    WorkQueue q;
    q.fill(1'000'000'000);
    win_th_commander commands;
    commands.add(PerformCmd(q));
    ASSERT_TRUE(processor_.set_commander(commands));
    ASSERT_TRUE(start());
    ASSERT_TRUE(reaches(q.done, 10));
    processor_.close();
    ASSERT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_GT(q.items, 0);
}

class CommandProcessorCloseTest : public CommandProcessorTest,
                                  public ::testing::WithParamInterface<bool>
{
};

// Closed while the perform command is busy with a long queue, the close command must win
// within two cycles, with shuffling on or off; a rotation that keeps the perform command in
// front would only close once the queue is drained.
TEST_P(CommandProcessorCloseTest, CloseWinsWithinTwoCyclesWhileBusy)
{
    WorkQueue q;
    q.fill(1'000'000'000);
    win_th_commander commands;
    commands.add(PerformCmd(q));
    ASSERT_TRUE(processor_.set_commander(commands));
    processor_.enable_shuffling(GetParam());
    ASSERT_TRUE(start());
    ASSERT_TRUE(reaches(q.done, 10));
    processor_.close();
    int done_at_close = q.done;
    ASSERT_TRUE(engine_.wait_on_exit(10'000));
    // Two cycles, plus the run that may have been under way when close() came.
    EXPECT_LE(q.done - done_at_close, 3);
}

INSTANTIATE_TEST_SUITE_P(Shuffling, CommandProcessorCloseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// A failed initialise must skip the loop but still run the clean-up command.
TEST_F(CommandProcessorTest, FailedInitializeCommandStillCleansUp)
{
    win_sig init_ran, cleanup_ran;
    std::atomic<int> inits{0}, cleanups{0};
    NotifyCmd init(init_ran, inits, false), clean(cleanup_ran, cleanups);
    ASSERT_TRUE(processor_.set_initialize_command(&init));
    ASSERT_TRUE(processor_.set_cleanup_command(&clean));
    ASSERT_TRUE(start());
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(cleanups, 1);
}

// While initialised the optional commands must not change; once stopped, nullptr removes one.
TEST_F(CommandProcessorTest, OptionalCommandsRefusedWhileRunning)
{
    win_sig init_ran, cleanup_ran;
    std::atomic<int> inits{0}, cleanups{0};
    NotifyCmd init(init_ran, inits), clean(cleanup_ran, cleanups);
    ASSERT_TRUE(processor_.set_initialize_command(&init));
    ASSERT_TRUE(processor_.set_cleanup_command(&clean));
    ASSERT_TRUE(start());
    ASSERT_TRUE(fired_within(init_ran, 10'000));
    EXPECT_FALSE(processor_.set_cleanup_command(nullptr));
    EXPECT_FALSE(processor_.set_initialize_command(nullptr));
    EXPECT_FALSE(processor_.set_commander(win_th_commander()));
    processor_.close();
    ASSERT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_EQ(cleanups, 1);

    EXPECT_TRUE(processor_.set_cleanup_command(nullptr));
    ASSERT_TRUE(engine_.go(0));
    processor_.close();
    ASSERT_TRUE(engine_.wait_on_exit(10'000));
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(inits, 2);
}

// cleanup must clear the close signal, or a restarted processor would stop at once.
TEST_F(CommandProcessorTest, RestartedProcessorIsNotClosedAtOnce)
{
    WorkQueue q;
    win_th_commander commands;
    commands.add(PerformCmd(q));
    ASSERT_TRUE(processor_.set_commander(commands));
    ASSERT_TRUE(start());
    processor_.close();
    ASSERT_TRUE(engine_.wait_on_exit(10'000));

    ASSERT_TRUE(engine_.go(0));
    q.fill(1);
    EXPECT_TRUE(reaches(q.done, 1));
    EXPECT_EQ(q.done, 1);
    EXPECT_TRUE(engine_.running());
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// A clean-up command that throws must still leave the processor in its initial state: not
// initialised (set-up accepted again) and with its close signal cleared (a restart runs on).
TEST_F(CommandProcessorTest, ThrowingCleanupStillResetsTheProcessor)
{
    class ThrowCmd : public clonable_cmd
    {
      public:
        bool do_cmd() override { throw std::runtime_error("clean-up failed"); }
        clonable_cmd* clone() const override { return new ThrowCmd(*this); }
    };
    WorkQueue q;
    win_th_commander commands;
    commands.add(PerformCmd(q));
    ASSERT_TRUE(processor_.set_commander(commands));
    ThrowCmd thrower;
    ASSERT_TRUE(processor_.set_cleanup_command(&thrower));
    ASSERT_TRUE(start());
    processor_.close();
    ASSERT_TRUE(engine_.wait_on_exit(10'000));

    EXPECT_TRUE(processor_.set_cleanup_command(nullptr));
    EXPECT_TRUE(processor_.set_commander(commands));
    ASSERT_TRUE(engine_.go(0));
    q.fill(1);
    EXPECT_TRUE(reaches(q.done, 1));
    EXPECT_TRUE(engine_.running()) << "the restarted processor closed at once";
    processor_.close();
    EXPECT_TRUE(engine_.wait_on_exit(10'000));
}

// A processor whose command has no handle fails every wait; it must not spin, and a kill must
// still end it at once although its time-out is long.
TEST_F(CommandProcessorTest, FailingWaitsDoNotSpinAndStopEndsLoop)
{
    static win_sig broken(nullptr);
    class BrokenCmd : public win_th_cmd
    {
      public:
        bool do_cmd() override { return true; }
        win_th_cmd* clone_win_th_cmd() const override { return new BrokenCmd(*this); }
        const win_sig_base& get_signal() const override { return broken; }
    };
    win_th_commander commands;
    commands.add(BrokenCmd());
    ASSERT_TRUE(processor_.set_commander(commands));
    processor_.set_timeout(60'000);
    ASSERT_TRUE(start());
    EXPECT_TRUE(engine_.kill(0));
    EXPECT_FALSE(engine_.running());
}
