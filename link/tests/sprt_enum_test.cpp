#include <gtest/gtest.h>

#include "link/sprt_enum.h"

namespace {

// Catches a fill that marks the wrong list, an index beyond the two lists that is taken, and a
// clear that leaves a list marked filled or holding items.
TEST(EnumHolderTest, FillsEachListAndClearsBoth)
{
    peltra::sprt_enum e;
    EXPECT_FALSE(e.filled(0));
    EXPECT_FALSE(e.filled(1));
    e.fill(1, {"a", "b"});
    EXPECT_FALSE(e.filled(0));
    EXPECT_TRUE(e.filled(1));
    EXPECT_EQ(e.items(1).size(), 2u);
    e.fill(2, {"x"});
    EXPECT_FALSE(e.filled(2));
    EXPECT_TRUE(e.items(2).empty());
    e.fill(0, {});
    EXPECT_TRUE(e.filled(0));
    e.clear();
    EXPECT_FALSE(e.filled(0));
    EXPECT_FALSE(e.filled(1));
    EXPECT_TRUE(e.items(1).empty());
}

} // namespace
