#include <gtest/gtest.h>

#include "platform/files/utf16.h"

namespace {

// A conversion that loses or reorders units of a non-BMP character would give wrong names.
TEST(Utf16Test, RoundTripsEveryPlane)
{
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z"; // a é 中 😀 z
    const std::u16string wide = files::to_utf16(text);
    EXPECT_EQ(wide, u"a\u00e9\u4e2d\U0001F600z");
    EXPECT_EQ(files::to_utf8(wide), text);
}

// Broken input must not be dropped or read past its end.
TEST(Utf16Test, ReplacesMalformedSequences)
{
    EXPECT_EQ(files::to_utf16("a\xE4\xB8"), u"a\uFFFD");
    EXPECT_EQ(files::to_utf16("\xC0\x80"), u"\uFFFD");
    const char16_t lone[] = {u'x', 0xD800, 0};
    EXPECT_EQ(files::to_utf8(lone), "x\xEF\xBF\xBD");
}

} // namespace
