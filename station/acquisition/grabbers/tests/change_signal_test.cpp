#include <gtest/gtest.h>

#include "station/acquisition/grabbers/change_signal.h"

namespace {

// Catches a change that comes between a waiter's look and its wait being lost: the waiter
// would then sleep through it.
TEST(ChangeSignalTest, ChangeBeforeTheWaitEndsItAtOnce)
{
    change_signal signal;
    const std::uint64_t seen = signal.count();
    signal.fire();
    signal.wait_past(seen);
    EXPECT_EQ(signal.count(), seen + 1);
}

} // namespace
