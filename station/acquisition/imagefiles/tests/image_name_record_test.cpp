#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/image_name_record.h"

namespace {

// Catches leading zeros or separators in the time suffix.
TEST(ImageNameRecordTest, TimeSuffixHasNoLeadingZeros)
{
    std::tm at{};
    at.tm_hour = 9;
    at.tm_min = 5;
    at.tm_sec = 3;
    EXPECT_EQ(image_name_record::time_suffix(at), "_953");
    at.tm_hour = 23;
    at.tm_min = 59;
    at.tm_sec = 0;
    EXPECT_EQ(image_name_record::time_suffix(at), "_23590");
}

// Catches a live suffix that is not the underscore and three numbers.
TEST(ImageNameRecordTest, LiveTimeSuffixIsUnderscoreAndDigits)
{
    const std::string suffix = image_name_record::time_suffix();
    ASSERT_GE(suffix.size(), 4u);
    ASSERT_LE(suffix.size(), 7u);
    EXPECT_EQ(suffix[0], '_');
    EXPECT_EQ(suffix.find_first_not_of("0123456789", 1), std::string::npos);
}

// Catches a record that starts with stray text or loses its number.
TEST(ImageNameRecordTest, RecordHoldsNumberAndEmptyTexts)
{
    image_name_record record;
    EXPECT_EQ(record.prefix(), "");
    record.set_suffix();
    EXPECT_EQ(record.suffix(), "");
    record.set_number(42);
    EXPECT_EQ(record.number(), 42u);
}

} // namespace
