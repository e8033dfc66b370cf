#include <gtest/gtest.h>

#include "station/core/binfile/dword_pair.h"

namespace {

// Catches a pair that starts with stale words or compares only one of them.
TEST(DwordPairTest, StartsZeroAndComparesBothWords)
{
    const dword_pair zero;
    EXPECT_EQ(zero.low(), 0u);
    EXPECT_EQ(zero.high(), 0u);
    EXPECT_EQ(zero, dword_pair(0, 0));
    EXPECT_FALSE(dword_pair(1, 2) == dword_pair(1, 3));
    EXPECT_FALSE(dword_pair(1, 2) == dword_pair(0, 2));
}

// Catches a copy or assignment that swaps or loses a word, also onto itself.
TEST(DwordPairTest, CopyAndAssignmentKeepBothWords)
{
    const dword_pair source(0x89ABCDEF, 0x01234567);
    dword_pair copy(source);
    dword_pair assigned;
    assigned = source;
    assigned = assigned;
    EXPECT_EQ(copy, source);
    EXPECT_EQ(assigned.low(), 0x89ABCDEFu);
    EXPECT_EQ(assigned.high(), 0x01234567u);
}

} // namespace
