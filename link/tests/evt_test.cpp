#include <gtest/gtest.h>

#include "link/evt.h"

namespace {

// Catches a holder that leaves its event open: far more holders than a process may hold
// descriptors come and go, and each still gets a working event.
TEST(EventHolderTest, ClosesItsEventWhenDestroyed)
{
    for (int i = 0; i < 5000; ++i) {
        peltra::evt e;
        ASSERT_TRUE(e.valid()) << "holder " << i;
        ASSERT_EQ(e.get().set(), 0);
        ASSERT_TRUE(e.get().is_set());
    }
}

} // namespace
