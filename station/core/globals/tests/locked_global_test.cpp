#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/globals/locked_global.h"
#include "station/core/globals/process_global.h"

namespace {

std::vector<std::string> events;

template <int N> struct traced
{
    traced() { events.push_back("build " + std::to_string(N)); }
    ~traced()
    {
        // The lock is gone and the facades no longer reach this object.
        events.push_back("destroy " + std::to_string(N) +
                         (locked_global<traced>::instance() ? " reachable" : ""));
    }
};

// A service whose one operation detects overlapping callers.
struct counter_service
{
    void slow_increment()
    {
        const int inside = ++inside_;
        max_inside_ = std::max(max_inside_, inside);
        const long before = value_;
        std::this_thread::yield();
        value_ = before + 1;
        --inside_;
    }
    int inside_ = 0;
    int max_inside_ = 0;
    long value_ = 0;
};

// Globals declared in one scope must be built in declaration order and destroyed in reverse,
// each one's lock before its object.
TEST(LockedGlobalTest, BuildsInOrderAndDestroysInReverse)
{
    events.clear();
    {
        locked_global<traced<1>> first;
        process_global<traced<2>> second;
        locked_global<traced<3>> third;
        EXPECT_NE(first.sync_object(), nullptr);
        EXPECT_EQ(locked_global<traced<3>>::instance(), &third);
        EXPECT_EQ(process_global<traced<2>>::get(), &second.object());
    }
    const std::vector<std::string> expected = {"build 1",   "build 2",   "build 3",
                                               "destroy 3", "destroy 2", "destroy 1"};
    EXPECT_EQ(events, expected);
}

// Two threads on one service through the facade path must never run inside it at once.
TEST(LockedGlobalTest, SerialisesCallsFromTwoThreads)
{
    locked_global<counter_service> global;
    auto work = [] {
        for (int i = 0; i < 2000; ++i)
            locked_global<counter_service>::call([](counter_service& s) { s.slow_increment(); });
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(global.object().value_, 4000);
    EXPECT_EQ(global.object().max_inside_, 1);
}

// A call on the same service from inside a call must not deadlock: the lock is re-entrant.
TEST(LockedGlobalTest, NestedCallOnTheSameServiceDoesNotBlock)
{
    locked_global<counter_service> global;
    bool inner_ran = false;
    locked_global<counter_service>::call([&](counter_service&) {
        inner_ran = locked_global<counter_service>::call([](counter_service& s) { s.value_ = 9; });
    });
    EXPECT_TRUE(inner_ran);
    EXPECT_EQ(global.object().value_, 9);
}

// Without a declared global a facade must do nothing rather than touch a missing object.
TEST(LockedGlobalTest, CallWithoutAGlobalDoesNothing)
{
    bool ran = false;
    EXPECT_FALSE(locked_global<counter_service>::call([&](counter_service&) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(process_global<counter_service>::get(), nullptr);
}

// A second global of one service must not take over from the first.
TEST(LockedGlobalTest, SecondGlobalIsIgnored)
{
    locked_global<counter_service> first;
    {
        locked_global<counter_service> second;
        EXPECT_EQ(locked_global<counter_service>::instance(), &first);
    }
    EXPECT_EQ(locked_global<counter_service>::instance(), &first);
}

} // namespace
