#include <gtest/gtest.h>

#include "station/core/images/memblock_proxy.h"
#include "station/core/images/tests/image_test_support.h"

namespace {

// Catches a view that reads its size to decide validity, or fills with a zero width or pitch.
TEST(MemblockProxyTest, DataAloneMakesItValidButNothingIsTouched)
{
    std::vector<std::uint8_t> bytes(64, 0xEE);
    memblock_proxy view;
    EXPECT_FALSE(view.valid());
    view.set_data(bytes.data());
    view.set_height(4);
    view.set_pitch(16);
    EXPECT_TRUE(view.valid());
    view.fill(1);
    view.copy_from(patterned(16, 4));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(64, 0xEE));
}

// Catches fill and copy running over the gap between rows or past the common area.
TEST(MemblockProxyTest, FillAndCopyKeepRowGaps)
{
    padded_view target(10, 4, 16);
    memblock_proxy& view = target.view();
    view.fill(7);
    for (std::size_t i = 0; i < target.bytes().size(); ++i)
        ASSERT_EQ(target.bytes()[i], i % 16 < 10 ? 7 : 0xEE) << i;

    view.copy_from(patterned(20, 2));
    EXPECT_TRUE(row_is_pattern(view, 0, 0, 10));
    EXPECT_TRUE(row_is_pattern(view, 1, 1, 10));
    EXPECT_TRUE(row_is(view, 2, 0, 10, 7));
    EXPECT_EQ(target.bytes()[10], 0xEE);

    view.copy_from(mem_2D_buf());
    EXPECT_TRUE(row_is_pattern(view, 0, 0, 10));
}

} // namespace
