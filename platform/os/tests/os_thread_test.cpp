#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/os/event_fd.h"
#include "platform/os/os_thread.h"
#include "platform/os/tests/unprivileged_child.h"
#include "platform/os/this_thread.h"
#include "platform/os/thread_messages.h"
#include "platform/os/thread_stop.h"
#include "platform/os/wait_any.h"

using namespace std::chrono_literals;

// The body must not run before go(), and the id, name and message queue must exist from
// create() on, so a message posted before go() is not lost.
TEST(OsThreadTest, GatedUntilGoWithIdNameAndQueue)
{
    std::atomic<bool> ran{false};
    std::atomic<std::uint32_t> seen_id{0};
    std::string name;
    os::thread_message got;
    bool got_message = false;
    os::os_thread t;
    ASSERT_TRUE(t.create(
        [&] {
            ran = true;
            seen_id = os::this_thread::id();
            char buf[16] = {};
            pthread_getname_np(pthread_self(), buf, sizeof buf);
            name = buf;
            got_message = os::thread_messages::peek(got);
        },
        "a-rather-long-thread-name"));
    ASSERT_NE(t.id(), 0u);
    EXPECT_TRUE(os::thread_messages::post(t.id(), 0x401, 0, 42));
    EXPECT_FALSE(ran);
    t.go();
    t.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen_id, t.id());
    EXPECT_EQ(name, "a-rather-long-t");
    ASSERT_TRUE(got_message);
    EXPECT_EQ(got.message, 0x401u);
    EXPECT_EQ(got.lparam, 42);
}

// A cancelled or destroyed gated thread must end without running its body.
TEST(OsThreadTest, CancelledThreadNeverRuns)
{
    std::atomic<int> runs{0};
    {
        os::os_thread t;
        ASSERT_TRUE(t.create([&] { ++runs; }, "cancelled"));
        t.cancel();
        t.go();
        t.join();
    }
    {
        os::os_thread t;
        ASSERT_TRUE(t.create([&] { ++runs; }, "destroyed"));
    }
    EXPECT_EQ(runs, 0);
}

// Posting to a thread that has ended (or never existed) must fail; peek removes.
TEST(ThreadMessagesTest, PostFailsForUnknownThreadAndPeekRemoves)
{
    os::os_thread t;
    std::vector<std::uint32_t> seen;
    os::event_fd posted = os::event_fd::create();
    ASSERT_TRUE(t.create(
        [&] {
            int fd = posted.fd();
            os::wait_any(&fd, 1, os::wait_forever);
            os::thread_message m;
            while (os::thread_messages::peek(m))
                seen.push_back(m.message);
        },
        "queue"));
    std::uint32_t id = t.id();
    EXPECT_TRUE(os::thread_messages::post(id, 1, 0, 0));
    EXPECT_TRUE(os::thread_messages::post(id, 2, 0, 0));
    posted.fire();
    t.go();
    t.join();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(os::thread_messages::post(id, 3, 0, 0));
    os::thread_message m;
    EXPECT_FALSE(os::thread_messages::peek(m));
}

// Only the logical levels are accepted; anything else must leave the level as it was.
TEST(OsThreadTest, AcceptsOnlyLogicalPriorityLevels)
{
    if (!os::os_thread::may_lower_priorities())
        GTEST_SKIP() << "this process may not raise threads again, so it lowers none";
    os::os_thread t;
    ASSERT_TRUE(t.create([] {}, "priority"));
    for (int level : {-15, -2, -1, 0, 1, 2, 15}) {
        EXPECT_TRUE(t.set_priority(level));
        EXPECT_EQ(t.priority(), level);
    }
    for (int level : {-16, -3, 3, 5, 14, 16}) {
        EXPECT_FALSE(t.set_priority(level));
        EXPECT_EQ(t.priority(), 15);
    }
    t.go();
}

// A library's own thread (not started by this layer) must be able to raise itself and then
// report its level, and it must keep refusing levels outside the logical set.
TEST(OsThreadTest, ForeignThreadSetsItsOwnPriority)
{
    if (!os::os_thread::may_lower_priorities())
        GTEST_SKIP() << "this process may not raise threads";
    std::promise<std::vector<int>> seen;
    std::thread foreign([&] {
        std::vector<int> levels{os::os_thread::current_priority()};
        levels.push_back(os::os_thread::set_current_priority(1) ? 1 : 0);
        levels.push_back(os::os_thread::current_priority());
        levels.push_back(os::os_thread::set_current_priority(3) ? 1 : 0);
        levels.push_back(os::os_thread::current_priority());
        seen.set_value(levels);
    });
    foreign.join();
    EXPECT_EQ(seen.get_future().get(), (std::vector<int>{0, 1, 1, 0, 1}));
    EXPECT_EQ(os::os_thread::current_priority(), 0);
}

namespace {

int nice_of(std::uint32_t tid)
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    return nice == -1 && errno != 0 ? -100 : nice;
}

// Reports the first step of a child's check that went wrong; 0 when none did.
int failed(int step, const char* what)
{
    std::fprintf(stderr, "step %d: %s\n", step, what);
    return step;
}

// Moves a gated thread through the converter's steps (lowered, caught up, normal) and checks
// the level reported and the nice value in force after each.
int priority_walk(bool may_lower)
{
    if (os::os_thread::may_lower_priorities() != may_lower)
        return failed(1, "may_lower_priorities answers wrong");
    os::os_thread t;
    if (!t.create([] {}, "priority"))
        return failed(2, "no thread");
    const int base = nice_of(t.id());
    struct step
    {
        int level;
        int expected_level;
        int expected_nice;
    };
    const step privileged[] = {{-2, -2, 10}, {0, 0, 0}, {2, 2, -10}, {-2, -2, 10}, {0, 0, 0}};
    // An ordinary user could never come back from a lowering: none is made, and the raises
    // are refused, so the thread stays where it started and says so.
    const step ordinary[] = {{-2, 0, base}, {1, 0, base}, {2, 0, base}, {0, 0, base}};
    int n = 3;
    for (const step& s : may_lower ? std::vector<step>(std::begin(privileged), std::end(privileged))
                                   : std::vector<step>(std::begin(ordinary), std::end(ordinary))) {
        const bool taken = t.set_priority(s.level);
        if (taken != (s.level == s.expected_level))
            return failed(n, "set_priority answers wrong");
        if (t.priority() != s.expected_level)
            return failed(n + 1, "priority() reports a level not in force");
        if (nice_of(t.id()) != s.expected_nice)
            return failed(n + 2, "the nice value in force is wrong");
        n += 3;
    }
    t.go();
    return 0;
}

} // namespace

// Catches a lowering that an ordinary user can never undo (nice 10 stays for good, so the
// converter stays slowed after the first acquisition) and a priority() that reports the level
// asked for instead of the one in force. Runs as the user nobody when the suite runs as root.
TEST(OsThreadTest, OrdinaryUserIsNeverLoweredAndReportsTheLevelInForce)
{
    const int result = os_test::run_unprivileged([] { return priority_walk(false); },
                                                 [] {
                                                     const rlimit none{0, 0};
                                                     return ::setrlimit(RLIMIT_NICE, &none) == 0;
                                                 });
    EXPECT_EQ(result, 0);
}

// With enough RLIMIT_NICE an ordinary user may raise threads again, so lowering is allowed.
TEST(OsThreadTest, OrdinaryUserWithNiceLimitLowersAndRaisesAgain)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NICE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 30)
        GTEST_SKIP() << "the hard RLIMIT_NICE does not reach nice -10";
    const int result = os_test::run_unprivileged([] { return priority_walk(true); },
                                                 [] {
                                                     const rlimit enough{30, 30};
                                                     return ::setrlimit(RLIMIT_NICE, &enough) == 0;
                                                 });
    EXPECT_EQ(result, 0);
}

// Where raising is permitted (root with CAP_SYS_NICE), every step takes effect.
TEST(OsThreadTest, PrivilegedProcessLowersAndRaisesAgain)
{
    if (!os::os_thread::may_lower_priorities())
        GTEST_SKIP() << "this process may not raise threads";
    EXPECT_EQ(priority_walk(true), 0);
}

// A stop request must reach that thread's waits and no other thread's.
TEST(OsThreadTest, StopRequestReachesOnlyItsThread)
{
    os::event_fd never = os::event_fd::create();
    std::promise<long> result;
    os::os_thread t;
    ASSERT_TRUE(t.create(
        [&] {
            int fd = never.fd();
            result.set_value(os::wait_any(&fd, 1, os::wait_forever));
        },
        "stopped"));
    t.go();
    t.request_stop();
    auto f = result.get_future();
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(f.get(), os::wait_failed);
    t.join();
    EXPECT_FALSE(os::thread_stop::requested());
}

// An exception leaving a body must end that thread only, not the process.
TEST(OsThreadTest, ThrowingBodyEndsOnlyItsThread)
{
    os::os_thread t;
    ASSERT_TRUE(t.create([] { throw 5; }, "throws"));
    t.go();
    t.join();
    SUCCEED();
}
