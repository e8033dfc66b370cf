#include "platform/files/utf16.h"
#include "station/core/log/debug_print.h"
#include "station/core/log/tests/log_test_support.h"

namespace {

class DebugPrintTest : public testing::Test
{
  protected:
    void SetUp() override { previous_ = debug_sink::install(&sink_); }
    void TearDown() override { debug_sink::install(previous_); }

    recording_sink sink_;
    debug_sink* previous_ = nullptr;
};

// The arguments must be formatted into exactly one line on the debugger output.
TEST_F(DebugPrintTest, FormatsArguments)
{
    debug_print("port %d: %s\n", 3, "open");
    EXPECT_EQ(sink_.lines(), std::vector<std::string>{"port 3: open\n"});
}

// A line longer than the 512-unit buffer must be cut after 511 units, counted as UTF-16.
TEST_F(DebugPrintTest, CutsAfter511WideCharacters)
{
    debug_print("%s", std::string(600, 'a').c_str());
    std::string wide_text;
    for (int i = 0; i < 600; ++i)
        wide_text += "\xE4\xB8\xAD";
    debug_print("%s", wide_text.c_str());
    const auto lines = sink_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(511, 'a'));
    EXPECT_EQ(files::to_utf16(lines[1]).size(), 511u);
}

// A cut must not split a character that needs two UTF-16 units.
TEST_F(DebugPrintTest, CutNeverSplitsASurrogatePair)
{
    std::string text(510, 'a');
    text += "\xF0\x9F\x98\x80";
    debug_print("%s", text.c_str());
    EXPECT_EQ(sink_.lines().at(0), std::string(510, 'a'));
}

} // namespace
