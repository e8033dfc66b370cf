/*
 * Runs command lines through var_szCmdLineInfo::parse and checks both what the parser keeps and
 * which words CKelvaneApp::read_words then finds in it. The table-driven suite feeds one line_case
 * at a time through both steps, while the single test at the end looks at the parser's list alone.
 * No state is shared: each test builds its own parser, which matters because parse appends to what
 * is already there.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/ui/app/CKelvaneApp.h"
#include "station/ui/app/var_szCmdLineInfo.h"

namespace {

struct line_case
{
    const char* name;
    std::vector<const char*> args;
    bool onboard;
    bool clearbuf;
    bool remap;
    bool fastquit;
    bool lerr;
};

class CommandLineWordsTest : public ::testing::TestWithParam<line_case>
{
};

// Catches a word matched with its flag character still on, matched by case, matched by
// prefix (onboard1 is another word), counted twice, or tied to its position on the line.
TEST_P(CommandLineWordsTest, Words)
{
    const line_case& c = GetParam();
    // parse skips argv[0], so a program name has to come first or the first argument under test
    // would be lost.
    std::vector<const char*> argv{"Kelvane"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    var_szCmdLineInfo line;
    line.parse(static_cast<int>(argv.size()), argv.data());
    const CKelvaneApp::words w = CKelvaneApp::read_words(line);
    EXPECT_EQ(w.onboard, c.onboard);
    EXPECT_EQ(w.clearbuf, c.clearbuf);
    EXPECT_EQ(w.remap, c.remap);
    EXPECT_EQ(w.fastquit, c.fastquit);
    EXPECT_EQ(w.lerr, c.lerr);
    // Unknown and repeated words still count here: the Twice row yields 2 parameters though only
    // one switch is on.
    EXPECT_EQ(line.params().size(), c.args.size());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineWordsTest,
    ::testing::ValuesIn(std::vector<line_case>{
        {"None", {}, false, false, false, false, false},
        {"Plain", {"onboard"}, true, false, false, false, false},
        {"Slash", {"/onboard"}, true, false, false, false, false},
        {"HyphenCapitals", {"-ONBOARD"}, true, false, false, false, false},
        {"MixedCase", {"OnBoard"}, true, false, false, false, false},
        {"TrailingDigit", {"onboard1"}, false, false, false, false, false},
        {"WithValue", {"onboard=1"}, false, false, false, false, false},
        {"TwoFlags", {"//onboard"}, false, false, false, false, false},
        {"Twice", {"onboard", "/onboard"}, true, false, false, false, false},
        {"AllWords",
         {"onboard", "clearbuf", "remap", "fastquit", "lerr"},
         true,
         true,
         true,
         true,
         true},
        {"AllWordsReversed",
         {"-LERR", "/FastQuit", "remap", "-clearbuf", "/onboard"},
         true,
         true,
         true,
         true,
         true},
        {"UnknownStays", {"verbose", "fastquit"}, false, false, false, true, false},
        {"QtOptionIsJustAWord", {"-platform", "xcb"}, false, false, false, false, false},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a parser that drops parameters it does not know or strips more than one character.
TEST(CommandLineTest, KeepsEveryParameterInOrder)
{
    const char* argv[] = {"Kelvane", "/a", "-b", "c", "--d"};
    var_szCmdLineInfo line;
    // The 5 counts the program name, so four parameters come out; --d loses one hyphen only and
    // stays as -d.
    line.parse(5, argv);
    EXPECT_EQ(line.params(), (std::vector<std::u16string>{u"a", u"b", u"c", u"-d"}));
}

} // namespace
