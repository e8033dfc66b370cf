#include <limits>

#include <gtest/gtest.h>

#include "station/core/geometry/encoder_settings.h"

namespace {

// The process-wide record must hold the defaults before any constructor could have run.
constinit const encoder_settings at_load;

TEST(EncoderSettingsTest, DefaultsAreConstant)
{
    static_assert(encoder_settings().ppi() == 96);
    EXPECT_EQ(at_load.lines_per_inch(), 96);
    EXPECT_EQ(encoder_settings::global().ppi(), 96u);
    EXPECT_EQ(encoder_settings::global().image_inches(), 24u);
    EXPECT_TRUE(encoder_settings::global().standard());
    EXPECT_EQ(encoder_settings::global().res_reduction_factor(), 1u);
}

struct geometry_case
{
    const char* label;
    std::int32_t ppi, inches, factor;
    bool accepted;
    std::int32_t lines_per_inch, lines_per_sixteenth, image_lines, grab_buffers;
};

// Test output names the row, not its bytes.
void PrintTo(const geometry_case& row, std::ostream* os)
{
    *os << row.label;
}

class EncoderSettingsGeometryTest : public testing::TestWithParam<geometry_case>
{
};

// Derived values truncate toward zero; a geometry that would divide by zero, give no line per
// unit, more lines per inch than the rings are sized for, too short an image or an overflow
// must fall back to the defaults.
TEST_P(EncoderSettingsGeometryTest, DerivesOrFallsBack)
{
    const auto& c = GetParam();
    encoder_settings s;
    EXPECT_EQ(s.assign(c.ppi, c.inches, false, c.factor), c.accepted);
    EXPECT_FALSE(s.standard());
    EXPECT_EQ(s.lines_per_inch(), c.lines_per_inch);
    EXPECT_EQ(s.lines_per_sixteenth(), c.lines_per_sixteenth);
    EXPECT_EQ(s.image_lines(), c.image_lines);
    EXPECT_EQ(grab_buffer_count(s), c.grab_buffers);
}

constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();

const geometry_case geometry_cases[] = {
    {"Defaults", 96, 24, 1, true, 96, 6, 2304, 90},
    {"Ppi32", 32, 24, 1, true, 32, 2, 768, 30},
    {"TruncatedTwice", 100, 24, 3, true, 33, 2, 792, 30},
    {"NinetySixAfterReduction", 192, 24, 2, true, 96, 6, 2304, 90},
    {"MoreThanTheRingsHold", 200, 24, 1, false, 96, 6, 2304, 90},
    {"ZeroFactor", 96, 24, 0, false, 96, 6, 2304, 90},
    {"NegativeFactor", 96, 24, -1, false, 96, 6, 2304, 90},
    {"BelowOneLinePerUnit", 96, 24, 7, false, 96, 6, 2304, 90},
    {"TooFewLines", 16, 7, 1, false, 96, 6, 2304, 90},
    {"JustEnoughLines", 16, 8, 1, true, 16, 1, 128, 15},
    {"ZeroInches", 96, 0, 1, false, 96, 6, 2304, 90},
    {"ImageOverflows", big, 24, 1, false, 96, 6, 2304, 90},
    {"GrabCountOverflows", big / 100, 1, 1, false, 96, 6, 2304, 90},
    {"NegativePpi", -96, 24, 1, false, 96, 6, 2304, 90},
};

INSTANTIATE_TEST_SUITE_P(Geometry, EncoderSettingsGeometryTest, testing::ValuesIn(geometry_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Fields set past the checks must not trap the derived values.
TEST(EncoderSettingsTest, SettersCannotMakeDerivedValuesTrap)
{
    encoder_settings s;
    s.set_res_reduction_factor(0);
    EXPECT_EQ(s.lines_per_inch(), 0);
    s.set_ppi(0x80000000u);
    s.set_res_reduction_factor(0xFFFFFFFFu);
    EXPECT_EQ(s.lines_per_inch(), std::numeric_limits<std::int32_t>::min());
}

} // namespace
