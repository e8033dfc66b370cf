#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/thread_engine.h"
#include "runtime/win_dispatcher.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/host/binding/tests/wait_for.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/tests/handler_fixture.h"
#include "station/host/thread/control_thread.h"
#include "station/host/thread/host_link.h"

namespace {

using namespace std::chrono_literals;
using namespace host_test;

// A link that counts opens and closes and can refuse to open.
class counting_link : public recording_link
{
  public:
    bool open() override
    {
        ++opens;
        return open_result;
    }
    void close() override { ++closes; }
    void set_receiver(callback_object* r) override { receiver = r; }
    void clear_receiver(callback_object*) override { receiver = nullptr; }

    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<callback_object*> receiver{nullptr};
    bool open_result = true;
};

class ControlThreadTest : public ::testing::Test
{
  protected:
    void deliver(const bytes& b)
    {
        callback_object* r = link_.receiver.load();
        ASSERT_NE(r, nullptr);
        r->on_data(reinterpret_cast<const char*>(b.data()), std::int32_t(b.size()), 1);
    }

    byte_buffer_registry registry_;
    counting_link link_;
    recording_target target_;
    thread_engine engine_;
    control_thread context_{&link_};
};

// Catches a host thread that misses input, answers nothing, or does not clean up on stop.
TEST_F(ControlThreadTest, RunsSessionAndCleansUpOnStop)
{
    {
        host_link holder(&target_, engine_, context_);
        ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::up; }));
        EXPECT_TRUE(holder.is_connected());
        deliver(login(3));
        ASSERT_TRUE(wait_for([&] { return link_.sent().size() == 1; }));
        EXPECT_EQ(link_.sent()[0][7], msg_id::login_reply);
        holder.stop();
    }
    EXPECT_FALSE(engine_.running());
    EXPECT_EQ(context_.link_state(), control_thread::ended);
    EXPECT_EQ(link_.opens.load(), 1);
    EXPECT_EQ(link_.closes.load(), 1);
    EXPECT_EQ(link_.receiver.load(), nullptr);
}

// Catches a session kept after the link went down, or a link state that does not follow.
TEST_F(ControlThreadTest, QuietLinkCheckFollowsConnection)
{
    host_link holder(&target_, engine_, context_);
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::up; }));
    deliver(login(3));
    ASSERT_TRUE(wait_for([&] { return context_.session_state().state() == 1; }));
    link_.set_connected(false);
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::down; }));
    EXPECT_FALSE(holder.is_connected());
    EXPECT_EQ(target_.calls(), (std::vector<std::string>{"host_reset"}));
    EXPECT_EQ(context_.session_state().session(), 0);
    holder.stop();
}

// Catches a link state left down by a failed check while the host talks again without ever
// falling quiet for 550 ms: no check runs to take the state back, so the panel stays red for
// a host that is being served. After the dropped session every check would answer false as
// well, so only the input can bring the state up.
TEST_F(ControlThreadTest, InputAfterFailedCheckShowsLinkUp)
{
    host_link holder(&target_, engine_, context_);
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::up; }));
    deliver(login(3));
    link_.set_connected(false);
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::down; }));
    link_.set_connected(true);
    int polls = 0;
    EXPECT_TRUE(wait_for([&] {
        // A keep-alive about every 50 ms, as a busy host sends its messages.
        if (polls++ % 25 == 0)
            deliver(message(msg_id::keep_alive));
        return context_.link_state() == control_thread::up;
    }));
    EXPECT_TRUE(holder.is_connected());
    holder.stop();
}

// Catches a host thread that runs on (or hangs the stop) when the link cannot be opened.
TEST_F(ControlThreadTest, FailedOpenEndsThreadAndStopStillWorks)
{
    link_.open_result = false;
    host_link holder(&target_, engine_, context_);
    ASSERT_TRUE(wait_for([&] { return !engine_.running(); }));
    EXPECT_EQ(context_.link_state(), control_thread::ended);
    EXPECT_FALSE(holder.is_connected());
    EXPECT_EQ(link_.closes.load(), 1);
    holder.stop();
}

// Catches bytes left queued when the host thread ends with input waiting.
TEST_F(ControlThreadTest, StopWithInputWaitingLeavesNothingQueued)
{
    host_link holder(&target_, engine_, context_);
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::up; }));
    for (int i = 0; i < 50; ++i)
        deliver(message(msg_id::link_check));
    holder.stop();
    ASSERT_TRUE(wait_for([&] { return !engine_.running(); }));
    win_dispatcher input;
    input.add(context_.handler().input_signal());
    EXPECT_EQ(input.select(0), 258);
}

// Catches a host thread that, asked to end by its engine after the waits ran out, spins on
// its failing wait instead of reaching cleanup, so the holder's destructor never returns.
TEST_F(ControlThreadTest, EngineStopRequestStillRunsCleanup)
{
    auto holder = std::make_unique<host_link>(&target_, engine_, context_);
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::up; }));
    auto destroyed = std::async(std::launch::async, [&] { holder.reset(); });
    ASSERT_EQ(destroyed.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(context_.link_state(), control_thread::ended);
    EXPECT_EQ(link_.closes.load(), 1);
}

// Catches a connection wait that does not end on the stop or does not see a connection.
TEST_F(ControlThreadTest, ConnectionWaitEndsOnConnectionOrStop)
{
    EXPECT_TRUE(context_.wait_for_connection());
    EXPECT_EQ(context_.link_state(), control_thread::waiting);
    link_.set_connected(false);
    context_.close();
    EXPECT_FALSE(context_.wait_for_connection());
}

} // namespace
