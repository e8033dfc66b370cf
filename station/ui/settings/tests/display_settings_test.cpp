#include <gtest/gtest.h>

#include "station/ui/settings/display_settings.h"

namespace {

// Catches other defaults than offset 0 and PPI 96, or a spare block that does not round-trip.
TEST(DisplaySettingsTest, DefaultsAndSpareBlock)
{
    display_settings settings;
    EXPECT_EQ(settings.offset(), 0);
    EXPECT_EQ(settings.ppi(), 96u);
    std::array<std::uint32_t, 4> block{1, 2, 3, 4};
    settings.copy_block_in(block);
    std::array<std::uint32_t, 4> out{};
    settings.copy_block_out(out);
    EXPECT_EQ(out, block);
}

} // namespace
