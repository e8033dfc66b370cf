#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include "platform/os/event_fd.h"
#include "platform/os/thread_stop.h"
#include "platform/os/wait_any.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

void ignore_signal(int) {}

} // namespace

// A descriptor that poll silently skips (negative fd) must fail the wait, not block it.
TEST(WaitAnyTest, InvalidDescriptorFailsAtOnce)
{
    os::event_fd e = os::event_fd::create();
    int fds[] = {e.fd(), -1};
    EXPECT_EQ(os::wait_any(fds, 2, os::wait_forever), os::wait_failed);
    EXPECT_EQ(os::wait_any(fds, 0, 0), os::wait_failed);
}

// A signal handler interrupting poll must neither end the wait early nor restart the full
// time-out: the wait ends near its deadline with a time-out.
TEST(WaitAnyTest, InterruptedWaitResumesWithTimeLeft)
{
    struct sigaction sa
    {
    };
    sa.sa_handler = ignore_signal;
    struct sigaction old
    {
    };
    ::sigaction(SIGUSR1, &sa, &old);
    os::event_fd e = os::event_fd::create();
    int fd = e.fd();
    std::atomic<bool> done{false};
    auto start = steady_clock::now();
    std::thread waiter([&] {
        EXPECT_EQ(os::wait_any(&fd, 1, 300), os::wait_timeout);
        done = true;
    });
    auto handle = waiter.native_handle();
    while (!done) {
        ::pthread_kill(handle, SIGUSR1);
        std::this_thread::sleep_for(5ms);
    }
    waiter.join();
    EXPECT_GE(steady_clock::now() - start, 295ms);
    ::sigaction(SIGUSR1, &old, nullptr);
}

// A raised stop request must end the wait of the thread it belongs to with a failure, even a
// wait for ever, and must not touch other threads' waits.
TEST(WaitAnyTest, StopRequestEndsThatThreadsWait)
{
    os::event_fd stop = os::event_fd::create();
    os::event_fd work = os::event_fd::create();
    int fd = work.fd();
    auto stopped = std::async(std::launch::async, [&] {
        os::thread_stop::bind(stop.fd());
        long r = os::wait_any(&fd, 1, os::wait_forever);
        bool seen = os::thread_stop::requested();
        os::thread_stop::bind(-1);
        return r == os::wait_failed && seen;
    });
    EXPECT_FALSE(os::thread_stop::requested());
    stop.fire();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(stopped.get());
    EXPECT_EQ(os::wait_any(&fd, 1, 0), os::wait_timeout);
}
