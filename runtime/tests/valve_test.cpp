#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/valve.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr unsigned long forever = 0xFFFFFFFFul;

// Waits (with a generous deadline) until n threads are inside wait_4_open.
bool waiters_reach(const valve& v, long n)
{
    auto deadline = steady_clock::now() + 10s;
    while (v.count() != n) {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// The owner must not block on its own closed valve; an open valve must never block anyone.
TEST(ValveTest, OwnerGetsFalseAtOnceAndOpenValvePasses)
{
    valve v;
    EXPECT_TRUE(v.wait_4_open(forever));
    v.close();
    EXPECT_NE(v.id(), 0u);
    EXPECT_FALSE(v.closed());
    EXPECT_FALSE(v.wait_4_open(forever));
    auto other = std::async(std::launch::async, [&] { return v.closed(); });
    EXPECT_TRUE(other.get());
    v.open();
    EXPECT_EQ(v.id(), 0u);
    EXPECT_TRUE(v.wait_4_open(forever));
}

// A waiter that returned early, or true, on a valve nobody opens fails here.
TEST(ValveTest, OtherThreadTimesOutWithFalse)
{
    valve v;
    v.close();
    auto start = steady_clock::now();
    auto other = std::async(std::launch::async, [&] { return v.wait_4_open(50); });
    EXPECT_FALSE(other.get());
    EXPECT_GE(steady_clock::now() - start, 45ms);
    EXPECT_EQ(v.count(), 0);
}

// Waiters that missed the open would stay blocked until the deadline.
TEST(ValveTest, OpenReleasesEveryWaiterWithTrue)
{
    valve v;
    v.close();
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::async(std::launch::async, [&] { return v.wait_4_open(forever); }));
    ASSERT_TRUE(waiters_reach(v, 3));
    v.open();
    for (auto& w : waiters) {
        ASSERT_EQ(w.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(w.get());
    }
}

// Waiters that look only at the state on waking miss an open that the owner follows at once
// with a close, and stay blocked until the next open.
TEST(ValveTest, OpenFollowedAtOnceByCloseReleasesEveryWaiter)
{
    for (int round = 0; round < 50; ++round) {
        valve v;
        v.close();
        std::vector<std::future<bool>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(
                std::async(std::launch::async, [&] { return v.wait_4_open(forever); }));
        ASSERT_TRUE(waiters_reach(v, 3));
        v.open();
        v.close();
        std::vector<std::future_status> released;
        for (auto& w : waiters)
            released.push_back(w.wait_for(10s));
        // A second open frees missed waiters, so that a failure does not hang the suite.
        v.open();
        for (std::size_t i = 0; i < waiters.size(); ++i) {
            ASSERT_EQ(released[i], std::future_status::ready) << "round " << round;
            EXPECT_TRUE(waiters[i].get());
        }
    }
}

// A test-then-wait without one lock loses an open that falls between the two; repeating the
// race many times makes a lost wake-up show as a waiter that never returns.
TEST(ValveTest, OpenRacingWithWaitIsNeverMissed)
{
    for (int round = 0; round < 200; ++round) {
        valve v;
        v.close();
        auto waiter = std::async(std::launch::async, [&] { return v.wait_4_open(forever); });
        v.open();
        ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready) << "round " << round;
        EXPECT_TRUE(waiter.get());
    }
}

// purge must wake the current waiters with false while the valve stays closed, and must not
// leave later waits returning at once.
TEST(ValveTest, PurgeWakesCurrentWaitersWithFalseOnly)
{
    valve v;
    v.close();
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.push_back(std::async(std::launch::async, [&] { return v.wait_4_open(forever); }));
    ASSERT_TRUE(waiters_reach(v, 2));
    v.purge();
    for (auto& w : waiters) {
        ASSERT_EQ(w.wait_for(10s), std::future_status::ready);
        EXPECT_FALSE(w.get());
    }
    auto start = steady_clock::now();
    auto later = std::async(std::launch::async, [&] { return v.wait_4_open(50); });
    EXPECT_FALSE(later.get());
    EXPECT_GE(steady_clock::now() - start, 45ms);
}
