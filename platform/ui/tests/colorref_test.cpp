/*
 * Feeds packed 32-bit colours from a table to colorref_to_qcolor and compares the resulting QColor
 * with the expected one, channel by channel.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/colorref.h"

namespace {

struct colorref_case
{
    std::string name;
    // Red is the low byte, green the next, blue the third: 0x00FFFF gives red 255, green 255, blue
    // 0, which is yellow.
    std::uint32_t colorref;
    QColor expected;
};

class ColorrefTest : public ::testing::TestWithParam<colorref_case>
{
};

// Catches a swapped byte order (red read from the high byte) and a flag byte taken as alpha.
TEST_P(ColorrefTest, ConvertsLowByteAsRed)
{
    const colorref_case& c = GetParam();
    QColor color = colorref_to_qcolor(c.colorref);
    EXPECT_EQ(color.red(), c.expected.red());
    EXPECT_EQ(color.green(), c.expected.green());
    EXPECT_EQ(color.blue(), c.expected.blue());
    // Opaque whatever the top byte holds: 0x00FFFF and 0xFF123456 must both give 255.
    EXPECT_EQ(color.alpha(), 255);
}

INSTANTIATE_TEST_SUITE_P(Table, ColorrefTest,
                         ::testing::ValuesIn(std::vector<colorref_case>{
                             {"CancelRed250", 250, QColor(250, 0, 0)},
                             {"Yellow", 0x00FFFF, QColor(255, 255, 0)},
                             {"OkGreen", 0x00FF00, QColor(0, 255, 0)},
                             {"Blue", 0xFF0000, QColor(0, 0, 255)},
                             {"FlatGrey", 0x666666, QColor(102, 102, 102)},
                             {"White", 0xFFFFFF, QColor(255, 255, 255)},
                             {"Black", 0, QColor(0, 0, 0)},
                             {"FlagByteIgnored", 0xFF123456, QColor(0x56, 0x34, 0x12)},
                         }),
                         [](const ::testing::TestParamInfo<colorref_case>& info) {
                             // GoogleTest needs names that are unique in the suite and free of
                             // spaces and punctuation.
                             return info.param.name;
                         });

} // namespace
