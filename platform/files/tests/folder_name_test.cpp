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
};

INSTANTIATE_TEST_SUITE_P(Names, FolderNameTest, testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// An overlong name must be cut to fit, never split inside a surrogate pair.
TEST(FolderNameLimitTest, CutsWithoutSplittingPairs)
{
    std::u16string name = u"ab";
    name += u"\U0001F600";
    EXPECT_EQ(files::clean_folder_name(name, 3), "ab");
    EXPECT_EQ(files::clean_folder_name(std::u16string(300, u'x')).size(), 100u);
}

} // namespace
