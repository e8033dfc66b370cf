/*
 * Checks the display rules of the station's main panel against tables of expected results: text
 * and set-up button per status code, colour per percentage of free space, and bar, text and colour
 * per folder size, plus the free percentage the disk watcher works out. Each rule has a struct for
 * one row, an empty fixture taking that struct as its parameter, one test body and one table. A
 * new case therefore needs only a new row. No state passes from one case to the next.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "station/ui/diskwatch/CDiskWatcher.h"
#include "station/ui/maindlg/panel_rules.h"

namespace {

struct status_case
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    std::uint16_t code;
    std::uint32_t text;
    // Three outcomes: true enables the button, false disables it, and nullopt means the code
    // leaves it as it is. Comparing the whole optional keeps nullopt from passing as false.
    std::optional<bool> setup_enabled;
};

class StatusCodeTest : public ::testing::TestWithParam<status_case>
{
};

// Catches a status code shown with another code's text, and a set-up button left enabled
// while acquiring (or touched by codes that leave it unchanged).
TEST_P(StatusCodeTest, TextAndSetUpButton)
{
    const status_case& c = GetParam();
    EXPECT_EQ(panel_rules::status_text_id(c.code), c.text);
    EXPECT_EQ(panel_rules::setup_button_enabled(c.code), c.setup_enabled);
}

// The text ids don't simply follow the codes: 4 gives 119 and 5 gives 118. The last two rows pin
// the fallback, where 6 and the largest 16-bit code both give 120.
INSTANTIATE_TEST_SUITE_P(Codes, StatusCodeTest,
                         ::testing::ValuesIn(std::vector<status_case>{
                             {"Acquiring", 0, 114, false},
                             {"Waiting", 1, 115, std::nullopt},
                             {"Simulation", 2, 116, std::nullopt},
                             {"SetUp", 3, 117, std::nullopt},
                             {"Ready", 4, 119, true},
                             {"Paused", 5, 118, std::nullopt},
                             {"Six", 6, 120, std::nullopt},
                             {"Largest", 0xFFFF, 120, std::nullopt},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct free_case
{
    const char* name;
    std::uint64_t percent;
    std::uint32_t color;
};

class FreeSpaceColorTest : public ::testing::TestWithParam<free_case>
{
};

// Catches the colour thresholds moved by one (50 % is yellow, 25 % red).
TEST_P(FreeSpaceColorTest, Color)
{
    EXPECT_EQ(panel_rules::free_space_color(GetParam().percent), GetParam().color);
}

// Each threshold is tested from both sides: 51 is still green and 50 yellow, 26 still yellow and
// 25 red.
INSTANTIATE_TEST_SUITE_P(Percents, FreeSpaceColorTest,
                         ::testing::ValuesIn(std::vector<free_case>{
                             {"P100", 100, panel_rules::green},
                             {"P51", 51, panel_rules::green},
                             {"P50", 50, panel_rules::yellow},
                             {"P26", 26, panel_rules::yellow},
                             {"P25", 25, panel_rules::red},
                             {"P0", 0, panel_rules::red},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct size_case
{
    const char* name;
    std::int64_t mb;
    int position;
    const char* text;
    std::uint32_t color;
};

class DataSizeTest : public ::testing::TestWithParam<size_case>
{
};

// Catches the MB/GB switch at the wrong size, the GB colours moved, and a bar that runs past
// full for large folders.
TEST_P(DataSizeTest, BarTextAndColor)
{
    const size_case& c = GetParam();
    const panel_rules::data_size_view view = panel_rules::data_size(c.mb);
    EXPECT_EQ(view.position, c.position);
    EXPECT_EQ(view.text.toStdString(), c.text);
    EXPECT_EQ(view.color, c.color);
}

// The positions agree with mb * 100 / 4300 cut to a whole number and held within 0 to 100: 3500
// gives 81, 99999 gives 100. Text and colour part at 2999, which rounds to "3.00GB" yet stays
// green, so the colour must come from the megabytes and not from the rounded text. A negative size
// shows as empty.
INSTANTIATE_TEST_SUITE_P(Sizes, DataSizeTest,
                         ::testing::ValuesIn(std::vector<size_case>{
                             {"Empty", 0, 0, "0MB", panel_rules::green},
                             {"MB999", 999, 23, "999MB", panel_rules::green},
                             {"MB1000", 1000, 23, "1.00GB", panel_rules::green},
                             {"MB2999", 2999, 69, "3.00GB", panel_rules::green},
                             {"MB3000", 3000, 69, "3.00GB", panel_rules::yellow},
                             {"MB3500", 3500, 81, "3.50GB", panel_rules::yellow},
                             {"MB4000", 4000, 93, "4.00GB", panel_rules::red},
                             {"MB4300", 4300, 100, "4.30GB", panel_rules::red},
                             {"MB99999", 99999, 100, "100.00GB", panel_rules::red},
                             {"Negative", -5, 0, "0MB", panel_rules::green},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct volume_case
{
    const char* name;
    std::uint64_t total;
    std::uint64_t free;
    std::int32_t percent;
};

class FreePercentTest : public ::testing::TestWithParam<volume_case>
{
};

// Held in 64 bits so that the products in the table don't overflow.
constexpr std::uint64_t gib = std::uint64_t{1} << 30;

// Catches a division by zero for a volume under 1 GiB, sizes cut to 32 bits (a 6 TiB volume),
// and rounding where the figures are truncated to whole GiB.
TEST_P(FreePercentTest, WholeGibPercent)
{
    EXPECT_EQ(CDiskWatcher::free_percent_of(GetParam().total, GetParam().free), GetParam().percent);
}

// Both sizes are cut to whole GiB before the division: 5 GiB and a byte less than another still
// count as 5 of 10, giving 50 and not 59. The percentage is cut too, as 3 of 7 is 42.86 and gives
// 42.
INSTANTIATE_TEST_SUITE_P(Volumes, FreePercentTest,
                         ::testing::ValuesIn(std::vector<volume_case>{
                             {"Empty", 0, 0, 0},
                             {"UnderOneGib", gib - 1, gib - 1, 0},
                             {"Half", 10 * gib, 5 * gib, 50},
                             {"TruncatedFree", 10 * gib, 5 * gib + gib - 1, 50},
                             {"ThreeOfSeven", 7 * gib, 3 * gib, 42},
                             {"SixTiB", 6144 * gib, 3072 * gib, 50},
                             {"AllFree", 4 * gib, 4 * gib, 100},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
