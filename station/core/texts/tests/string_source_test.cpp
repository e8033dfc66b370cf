#include <gtest/gtest.h>

#include "station/core/texts/recording_string_source.h"
#include "station/core/texts/string_source.h"

namespace {

class StringSourceTest : public testing::Test
{
  protected:
    void SetUp() override { previous_ = string_source::install(&source_); }
    void TearDown() override { string_source::install(previous_); }

    recording_string_source source_{{{113, "Test_%d"}, {126, "Image_%08u"}}};
    const string_source* previous_ = nullptr;
};

// Core code must get the installed texts and formats, and the fake must show what was asked.
TEST_F(StringSourceTest, ReadsAndFormatsThroughTheInstalledSource)
{
    EXPECT_EQ(string_source::get(113), "Test_%d");
    EXPECT_EQ(string_source::format(113, 42), "Test_42");
    EXPECT_EQ(string_source::format(126, 7u), "Image_00000007");
    EXPECT_EQ(string_source::get(999), "");
    EXPECT_EQ(source_.requested(), (std::vector<std::uint32_t>{113, 113, 126, 999}));
}

// Without a source, callers must get empty texts rather than a crash.
TEST(StringSourceEmptyTest, NoSourceGivesEmptyTexts)
{
    EXPECT_EQ(string_source::get(113), "");
    EXPECT_EQ(string_source::format(113, 1), "");
}

} // namespace
