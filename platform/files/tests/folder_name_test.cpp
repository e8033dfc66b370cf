#include <string>

#include <gtest/gtest.h>

#include "platform/files/folder_name.h"

namespace {

struct name_case
{
    const char* label;
    std::u16string input;
    std::string expected;
};

// Test output names the row, not its bytes.
void PrintTo(const name_case& row, std::ostream* os)
{
    *os << row.label;
}

class FolderNameTest : public testing::TestWithParam<name_case>
{
};

// A host name that escapes the base folder, hides control bytes or is empty must still give
// one plain folder below the base, never a refusal.
TEST_P(FolderNameTest, GivesOnePlainComponent)
{
    EXPECT_EQ(files::clean_folder_name(GetParam().input), GetParam().expected);
}

const name_case name_cases[] = {
    {"Plain", u"Run_0815", "Run_0815"},
    {"Separators", u"a/b\\c", "a_b_c"},
    {"ParentReference", u"..", "default"},
    {"CurrentReference", u".", "default"},
    {"OnlyDots", u"....", "default"},
    {"ParentThenSeparator", u"../x", ".._x"},
    {"SeparatorsOnly", u"//\\", "default"},
    {"DotAndSeparator", u"/..", "default"},
    {"ControlCharacters", u"a\tb\x7f", "a_b_"},
    {"EmbeddedNul", std::u16string(u"a\0b", 3), "a_b"},
    {"Empty", u"", "default"},
    {"DotsInside", u"a..b", "a..b"},
    {"Wide", u"\u6d4b\u8bd5", "\xE6\xB5\x8B\xE8\xAF\x95"},
    {"DotThenLoneHighSurrogate", u".\xD803", "default"},
    {"DotsThenLoneHighSurrogate", u"..\xD800", "default"},
    {"DotThenLoneLowSurrogate", u".\xDC00", ".\xEF\xBF\xBD"},
    {"LoneSurrogateInside",
     u"a\xD800"
     u"b",
     "a\xEF\xBF\xBD"
     "b"},
    {"TrailingHalfPair", u"ab\xD83D", "ab"},
    {"DotAndReplacedOnly", u"./", "default"},
};

INSTANTIATE_TEST_SUITE_P(Names, FolderNameTest, testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// An overlong name must be cut to fit, never split inside a surrogate pair.
TEST(FolderNameLimitTest, CutsWithoutSplittingPairs)
{
    std::u16string name = u"ab";
    name += u"\U0001F600";
    EXPECT_EQ(files::clean_folder_name(name, 3), "ab");
    EXPECT_EQ(files::clean_folder_name(name, 4), "ab\xF0\x9F\x98\x80");
}

struct limit_case
{
    const char* label;
    std::u16string input;
    std::size_t max_units;
    std::uint32_t number;
    std::string expected;
};

void PrintTo(const limit_case& row, std::ostream* os)
{
    *os << row.label;
}

class FolderNameCutTest : public testing::TestWithParam<limit_case>
{
};

// Catches names cut shorter than the file system allows (two long names that differ late would
// share a folder), cut past its 255 bytes (the folder could not be made), or numbered forms
// that exceed the limits or lose their number.
TEST_P(FolderNameCutTest, KeepsAllTheFileSystemTakes)
{
    const std::string got =
        files::clean_folder_name(GetParam().input, GetParam().max_units, GetParam().number);
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_LE(got.size(), files::max_name_bytes);
}

std::u16string repeated(std::u16string_view unit, std::size_t times)
{
    std::u16string out;
    for (std::size_t k = 0; k < times; ++k)
        out += unit;
    return out;
}

std::string repeated(std::string_view unit, std::size_t times)
{
    std::string out;
    for (std::size_t k = 0; k < times; ++k)
        out += unit;
    return out;
}

const limit_case limit_cases[] = {
    {"WholeHostName", repeated(u"n", 128) + u"1", 255, 1, repeated("n", 128) + "1"},
    {"AsciiAtTheByteLimit", repeated(u"x", 300), 300, 1, repeated("x", 255)},
    {"WideAtTheByteLimit", repeated(u"\u6d4b", 129), 255, 1, repeated("\xE6\xB5\x8B", 85)},
    {"PairsAtTheByteLimit", repeated(u"\U0001F600", 64), 255, 1, repeated("\xF0\x9F\x98\x80", 63)},
    {"UnitLimitBelowTheByteLimit", repeated(u"x", 129), 100, 1, repeated("x", 100)},
    {"Numbered", u"x/y", 255, 2, "x_y_2"},
    {"NumberedAtTheLimit", repeated(u"x", 300), 255, 12, repeated("x", 252) + "_12"},
    {"NumberedAtTheUnitLimit", u"abcdef", 5, 3, "abc_3"},
    {"NumberedDefault", u"", 255, 2, "default_2"},
    {"CutLeavesOnlyDots", u"...abc", 3, 1, "def"},
};

INSTANTIATE_TEST_SUITE_P(Limits, FolderNameCutTest, testing::ValuesIn(limit_cases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
