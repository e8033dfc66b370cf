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
    std::int32_t lines_per_inch, lines_per_sixteenth, image_lines, grab_buffers;
    const char* refusal; // empty: accepted
};

// Test output names the row, not its bytes.
void PrintTo(const geometry_case& row, std::ostream* os)
{
    *os << row.label;
}

class EncoderSettingsGeometryTest : public testing::TestWithParam<geometry_case>
{
};

// Derived values truncate toward zero. A geometry that would divide by zero, give no line per
// unit, more lines per inch than the rings are sized for, too short an image, or an image so
// tall that the display's square buffer exhausts memory must fall back to the defaults, and
// the refusal must name the value that was refused.
TEST_P(EncoderSettingsGeometryTest, DerivesOrFallsBack)
{
    const auto& c = GetParam();
    encoder_settings s;
    std::string refusal = "unchanged";
    EXPECT_EQ(s.assign(c.ppi, c.inches, false, c.factor, &refusal), *c.refusal == 0);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_FALSE(s.standard());
    EXPECT_EQ(s.lines_per_inch(), c.lines_per_inch);
    EXPECT_EQ(s.lines_per_sixteenth(), c.lines_per_sixteenth);
    EXPECT_EQ(s.image_lines(), c.image_lines);
    EXPECT_EQ(grab_buffer_count(s), c.grab_buffers);
}

constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();

const geometry_case geometry_cases[] = {
    {"Defaults", 96, 24, 1, 96, 6, 2304, 90, ""},
    {"Ppi32", 32, 24, 1, 32, 2, 768, 30, ""},
    {"TruncatedTwice", 100, 24, 3, 33, 2, 792, 30, ""},
    {"NinetySixAfterReduction", 192, 24, 2, 96, 6, 2304, 90, ""},
    {"LargestFactor", 775, 24, 8, 96, 6, 2304, 90, ""},
    {"FactorAboveEight", 864, 24, 9, 96, 6, 2304, 90, "ResReductionFactor 9 is outside 1 to 8"},
    {"ZeroFactor", 96, 24, 0, 96, 6, 2304, 90, "ResReductionFactor 0 is outside 1 to 8"},
    {"NegativeFactor", 96, 24, -1, 96, 6, 2304, 90, "ResReductionFactor -1 is outside 1 to 8"},
    {"MoreThanTheRingsHold", 200, 24, 1, 96, 6, 2304, 90,
     "PPI 200 with ResReductionFactor 1 gives 200 lines per inch, outside 16 to 96"},
    {"NinetySevenLinesPerInch", 97, 24, 1, 96, 6, 2304, 90,
     "PPI 97 with ResReductionFactor 1 gives 97 lines per inch, outside 16 to 96"},
    {"BelowOneLinePerUnit", 96, 24, 7, 96, 6, 2304, 90,
     "PPI 96 with ResReductionFactor 7 gives 13 lines per inch, outside 16 to 96"},
    {"NegativePpi", -96, 24, 1, 96, 6, 2304, 90,
     "PPI -96 with ResReductionFactor 1 gives -96 lines per inch, outside 16 to 96"},
    {"PpiOverflows", big, 24, 1, 96, 6, 2304, 90,
     "PPI 2147483647 with ResReductionFactor 1 gives 2147483647 lines per inch, outside 16 to "
     "96"},
    {"JustEnoughLines", 16, 8, 1, 16, 1, 128, 15, ""},
    {"TooFewLines", 16, 7, 1, 96, 6, 2304, 90,
     "ImageInches 7 gives 112 image lines, fewer than 128"},
    {"ZeroInches", 96, 0, 1, 96, 6, 2304, 90, "ImageInches 0 gives 0 image lines, fewer than 128"},
    {"NegativeInches", 96, -24, 1, 96, 6, 2304, 90,
     "ImageInches -24 gives -2304 image lines, fewer than 128"},
    {"TallestImage", 96, 48, 1, 96, 6, 4608, 90, ""},
    {"TallerThanTheTallest", 96, 49, 1, 96, 6, 2304, 90,
     "ImageInches 49 is more than 48 (an image of 4704 lines)"},
    {"MoreThanHalfTheTrackRing", 96, 3601, 1, 96, 6, 2304, 90,
     "ImageInches 3601 is more than 48 (an image of 345696 lines)"},
    {"HundredThousandInches", 96, 100000, 1, 96, 6, 2304, 90,
     "ImageInches 100000 is more than 48 (an image of 9600000 lines)"},
    {"InchesOverflow", 16, big, 1, 96, 6, 2304, 90,
     "ImageInches 2147483647 is more than 48 (an image of 34359738352 lines)"},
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
