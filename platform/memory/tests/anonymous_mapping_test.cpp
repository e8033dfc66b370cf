#include <cerrno>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/memory/anonymous_mapping.h"

namespace {

// A fresh block must be zero-filled and writable over its whole length.
TEST(AnonymousMappingTest, BlockIsZeroFilledAndWritable)
{
    memory::anonymous_mapping block(3 * 4096 + 17);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.size(), 3u * 4096 + 17);
    EXPECT_EQ(block.error(), 0);
    for (std::uint64_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ(block.data()[i], 0) << i;
    }
    block.data()[block.size() - 1] = 0xA5;
    EXPECT_EQ(block.data()[block.size() - 1], 0xA5);
}

// A size that cannot be mapped must give an empty block with the reason, never a pointer to
// less memory than was asked for.
TEST(AnonymousMappingTest, UnobtainableSizesGiveAnEmptyBlock)
{
    for (std::uint64_t bytes :
         {std::uint64_t{0}, std::uint64_t{1} << 62, std::numeric_limits<std::uint64_t>::max()}) {
        memory::anonymous_mapping block(bytes);
        EXPECT_EQ(block.data(), nullptr) << bytes;
        EXPECT_EQ(block.size(), 0u) << bytes;
        EXPECT_LT(block.error(), 0) << bytes;
    }
    EXPECT_EQ(memory::anonymous_mapping(0).error(), -EINVAL);
}

} // namespace
