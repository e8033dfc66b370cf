#include <gtest/gtest.h>

#include "station/ui/language/placeholders.h"

namespace {

struct signature_case
{
    const char* label;
    const char* format;
    const char* expected; // null: refused
};

// Test output names the row, not its bytes.
void PrintTo(const signature_case& row, std::ostream* os)
{
    *os << row.label;
}

class PlaceholdersTest : public testing::TestWithParam<signature_case>
{
};

// Only conversions a caller can match may pass; anything that reads a different or extra
// argument must be refused.
TEST_P(PlaceholdersTest, Signature)
{
    const auto sig = placeholders::signature(GetParam().format);
    if (!GetParam().expected)
        EXPECT_FALSE(sig.has_value());
    else
        EXPECT_EQ(sig.value_or("<refused>"), GetParam().expected);
}

const signature_case signature_cases[] = {
    {"Plain", "Ready", ""},
    {"Percent", "50 %% free", ""},
    {"Offset", "Offset: %c%d ft %d in %d/16 in", "cddd"},
    {"FlagsWidthPrecision", "%-08.3f|%+5d|%#x", "gdu"},
    {"String", "port %s", "s"},
    {"LengthModifier", "%ld", nullptr},
    {"StarWidth", "%*d", nullptr},
    {"Positional", "%1$d", nullptr},
    {"WritesMemory", "%n", nullptr},
    {"Pointer", "%p", nullptr},
    {"LonePercent", "100%", nullptr},
    {"WidthAndPrecisionOf64", "%64u|%-064.64f", "ug"},
    {"WidthAbove64", "%65u", nullptr},
    {"PrecisionAbove64", "%.65g", nullptr},
    {"HugeWidth", "%2147483000u", nullptr},
    {"WidthBeyondAnyInteger", "%99999999999999999999999d", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Formats, PlaceholdersTest, testing::ValuesIn(signature_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// The file-name string must format to one plain name; other ids only need their signature.
TEST(PlaceholdersFitTest, FileNameMustStayPlain)
{
    EXPECT_TRUE(placeholders::fits(126, "Image_%08u"));
    EXPECT_FALSE(placeholders::fits(126, "../Image_%u"));
    EXPECT_FALSE(placeholders::fits(126, "a/%u"));
    EXPECT_FALSE(placeholders::fits(126, "%s"));
    EXPECT_TRUE(placeholders::fits(113, "Test_%d"));
    EXPECT_FALSE(placeholders::fits(113, "Test"));
    EXPECT_FALSE(placeholders::fits(119, "Ready %d"));
}

} // namespace
