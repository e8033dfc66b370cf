#include <chrono>

#include <gtest/gtest.h>

#include "runtime/deferred_signal.h"
#include "runtime/win_dispatcher.h"

namespace {

using namespace std::chrono;

long wait_on(const deferred_signal& s, unsigned long ms)
{
    win_dispatcher d;
    d.add(s);
    return d.select(ms);
}

} // namespace

// A timer that fired early, or did not stay signalled after expiry, fails here.
TEST(DeferredSignalTest, DefaultDelaySignalsAfterAboutHundredMsAndStays)
{
    deferred_signal s;
    EXPECT_EQ(s.get_delay(), 100u);
    auto start = steady_clock::now();
    s.fire();
    EXPECT_EQ(wait_on(s, 10'000), 0);
    EXPECT_GE(steady_clock::now() - start, milliseconds(95));
    EXPECT_EQ(wait_on(s, 0), 0);
    s.clear();
    EXPECT_EQ(wait_on(s, 20), 258);
}

// A clear that only reset the state but left the timer running would fire later.
TEST(DeferredSignalTest, ClearedBeforeExpiryNeverSignals)
{
    deferred_signal s(50);
    s.fire();
    s.clear();
    EXPECT_EQ(wait_on(s, 200), 258);
}

// A delay of 0 given to the timer as 0 would disarm it instead of firing at once.
TEST(DeferredSignalTest, ZeroDelaySignalsAtOnce)
{
    deferred_signal s(0);
    s.fire();
    EXPECT_EQ(wait_on(s, 10'000), 0);
}

// Firing again while armed must restart the delay and drop an earlier expiry.
TEST(DeferredSignalTest, RefireRestartsDelay)
{
    deferred_signal s(0);
    s.fire();
    ASSERT_EQ(wait_on(s, 10'000), 0);
    s.set_delay(60'000);
    s.fire();
    EXPECT_EQ(wait_on(s, 20), 258);
}

// 32-bit arithmetic on delay x 10,000 would wrap a delay past 429,496 ms to a short one.
TEST(DeferredSignalTest, LongDelayDoesNotWrap)
{
    deferred_signal s(429'497);
    s.fire();
    EXPECT_EQ(wait_on(s, 50), 258);
}

// Clearing a signal that was never fired must leave it usable.
TEST(DeferredSignalTest, ClearWithoutFireChangesNothing)
{
    deferred_signal s(0);
    s.clear();
    EXPECT_EQ(wait_on(s, 10), 258);
    s.fire();
    EXPECT_EQ(wait_on(s, 10'000), 0);
}
