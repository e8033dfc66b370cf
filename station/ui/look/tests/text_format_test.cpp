/*
 * Runs format_text over a table of formats and argument lists and compares each result with the
 * expected text. The rows cover the single conversions as well as formats that do not fit their
 * arguments.
 */
#include <string>

#include <gtest/gtest.h>

#include "station/ui/look/text_format.h"

namespace {

struct format_case
{
    // Used as the test's name suffix, so unique and without spaces or punctuation.
    std::string name;
    QString format;
    std::vector<text_arg> args;
    QString expected;
};

class TextFormatTest : public ::testing::TestWithParam<format_case>
{
};

// Catches placeholders filled wrongly, and a format whose placeholders do not match its
// arguments reading past them or taking an argument as another type.
TEST_P(TextFormatTest, FillsPlaceholders)
{
    const format_case& c = GetParam();
    EXPECT_EQ(format_text(c.format, c.args), c.expected);
}

// A placeholder without an argument yields nothing ("1 and "), a surplus argument is ignored, and
// a lone % at the end stays. 4294967295 is the largest 32-bit unsigned value; taken as a signed
// 32-bit number it would show as -1.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFormatTest,
    ::testing::ValuesIn(std::vector<format_case>{
        {"SignAndThreeNumbers",
         "%c%d' %d\" %d/16",
         {char16_t('-'), std::int64_t(1), std::int64_t(2), std::int64_t(3)},
         "-1' 2\" 3/16"},
        {"Unsigned", "%u.%u", {std::uint64_t(1), std::uint64_t(4294967295u)}, "1.4294967295"},
        {"DoubleWithPrecision", "%.1f in", {100.0}, "100.0 in"},
        {"General", "%g", {10.0}, "10"},
        {"LongModifierIgnored", "%ld", {std::int64_t(-5)}, "-5"},
        {"Percent", "%d%%", {std::int64_t(52)}, "52%"},
        {"String", "%s!", {QString("Standard")}, "Standard!"},
        {"MissingArgument", "%d and %d", {std::int64_t(1)}, "1 and "},
        {"SurplusArgument", "%d", {std::int64_t(1), std::int64_t(2)}, "1"},
        {"StringWhereNumberExpected", "%d", {QString("x")}, "x"},
        {"NumberWhereStringExpected", "%s", {std::int64_t(7)}, "7"},
        {"TrailingPercent", "50%", {}, "50%"},
    }),
    [](const ::testing::TestParamInfo<format_case>& info) { return info.param.name; });

} // namespace
