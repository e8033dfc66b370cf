#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/win_dispatcher.h"
#include "runtime/win_sig.h"

namespace {

using namespace std::chrono_literals;

struct SelectCase
{
    std::string name;
    int signals;
    std::vector<int> fired;
    long expected;
};

// Shown by GoogleTest in place of the bytes of the case.
void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinDispatcherSelectTest : public ::testing::TestWithParam<SelectCase>
{
};

std::vector<SelectCase> select_cases()
{
    return {
        {"EmptyFails", 0, {}, -1},         {"SingleFired", 1, {0}, 0},
        {"SingleTimesOut", 1, {}, 258},    {"LowestReadyWins", 3, {2, 1}, 1},
        {"FirstOfTwoFired", 2, {0, 1}, 0}, {"LastOfSixtyFour", 64, {63}, 63},
        {"SixtyFourTimeOut", 64, {}, 258},
    };
}

} // namespace

// Catches a wrong position, a wrong tie rule, a missing time-out code and an empty dispatcher
// that waits instead of failing.
TEST_P(WinDispatcherSelectTest, ReturnsWaitResultCodes)
{
    const SelectCase& c = GetParam();
    std::vector<std::unique_ptr<win_sig>> sigs;
    win_dispatcher d;
    for (int i = 0; i < c.signals; ++i) {
        sigs.push_back(std::make_unique<win_sig>());
        ASSERT_TRUE(d.add(*sigs.back()));
    }
    for (int i : c.fired)
        sigs[i]->fire();
    EXPECT_EQ(d.select(20), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinDispatcherSelectTest, ::testing::ValuesIn(select_cases()),
                         [](const auto& info) { return info.param.name; });

// A 65th signal that was accepted would overflow the wait set; one that changed the set
// would show in the result of select.
TEST(WinDispatcherTest, RefusesSixtyFifthSignal)
{
    std::vector<std::unique_ptr<win_sig>> sigs;
    win_dispatcher d;
    for (int i = 0; i < 64; ++i) {
        sigs.push_back(std::make_unique<win_sig>());
        ASSERT_TRUE(d.add(*sigs.back()));
    }
    win_sig extra;
    extra.fire();
    EXPECT_FALSE(d.add(extra));
    EXPECT_EQ(d.select(10), 258);
}

// select must not consume the event: a manual-reset signal stays selected until cleared.
TEST(WinDispatcherTest, FiredSignalStaysSelectedUntilCleared)
{
    win_sig a, b;
    win_dispatcher d;
    d.add(a);
    d.add(b);
    b.fire();
    b.fire();
    EXPECT_EQ(d.select(0), 1);
    EXPECT_EQ(d.select(0), 1);
    b.clear();
    EXPECT_EQ(d.select(10), 258);
}

// A wait that did not wake on a fire from another thread would run into its long time-out.
TEST(WinDispatcherTest, WakesWhenAnotherThreadFires)
{
    win_sig stop, input;
    win_dispatcher d;
    d.add(stop);
    d.add(input);
    auto waiting = std::async(std::launch::async, [&] { return d.select(0xFFFFFFFF); });
    input.fire();
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 1);
}

// A copy that lost or reordered the signals would report other positions.
TEST(WinDispatcherTest, CopyKeepsSignalsInOrder)
{
    win_sig a, b;
    win_dispatcher d;
    d.add(a);
    d.add(b);
    win_dispatcher copy(d);
    b.fire();
    EXPECT_EQ(copy.select(0), 1);
    win_sig c;
    EXPECT_TRUE(copy.add(c));
    c.fire();
    b.clear();
    EXPECT_EQ(copy.select(0), 2);
    EXPECT_EQ(d.select(0), 258);
}

// A duplicate must see the original's firing, and its destruction must not reset the
// event that the original still holds.
TEST(WinSigTest, DuplicateSharesEventAndItsDestructionKeepsState)
{
    win_sig original;
    auto dup = std::make_unique<win_sig>(static_cast<void*>(original));
    ASSERT_NE(static_cast<void*>(*dup), nullptr);
    EXPECT_NE(static_cast<void*>(*dup), static_cast<void*>(original));
    original.fire();
    win_dispatcher on_dup;
    on_dup.add(*dup);
    EXPECT_EQ(on_dup.select(0), 0);
    dup.reset();
    win_dispatcher on_original;
    on_original.add(original);
    EXPECT_EQ(on_original.select(0), 0);
}

// A signal built from no handle must fail the wait at once instead of blocking.
TEST(WinSigTest, DuplicateOfNullHandleFailsWaitAtOnce)
{
    win_sig broken(nullptr);
    EXPECT_EQ(static_cast<void*>(broken), nullptr);
    broken.fire();
    win_sig other;
    win_dispatcher d;
    d.add(other);
    d.add(broken);
    EXPECT_EQ(d.select(0xFFFFFFFF), -1);
}
