#include <gtest/gtest.h>

#include "runtime/chain_controller.h"

// In a fresh process the first chain has id 1, its copy too, and the next chain id 2. Kept in
// its own program so no other test makes chains first.
TEST(ChainControllerFreshTest, FirstChainsAreOneAndTwo)
{
    chain_controller a;
    chain_controller copy(a);
    chain_controller b;
    EXPECT_EQ(a.get_tag(), 1u);
    EXPECT_EQ(copy.get_tag(), 1u);
    EXPECT_EQ(b.get_tag(), 2u);
}
