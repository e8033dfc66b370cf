/*
 * Checks the scroll arithmetic of the rail window as a table of pure calculations, with no window
 * made. Each row feeds one scroll request to the static RailWin::scroll_to and compares the
 * position and pan it returns. The rows cover ordinary requests, the ends of the range, a small
 * excess of image over client, and sizes that leave nothing to scroll.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "station/ui/raildisplay/RailWin.h"

namespace {

struct scroll_case
{
    // Also the suffix of the generated test name, so it must be unique in the table and hold
    // letters and digits.
    const char* name;
    int code;
    int position;
    // Matters for the two thumb codes; the other rows pass 0, and LineDown still goes from 50 to
    // 51.
    int thumb;
    // The pan spans image minus client: 1000 over 400 leaves 600, so position 49 pans 600 * 49 /
    // 100 = 294.
    double image;
    // A client of 0 must give {0, 0} even though an image of 500 is larger.
    double client;
    // New position first, then the pan. With no excess both are 0, whatever the old position was.
    RailWin::scroll_result expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// scroll_case; without it a failure would print the raw bytes.
void PrintTo(const scroll_case& c, std::ostream* os)
{
    *os << c.name;
}

class RailWinScrollTest : public ::testing::TestWithParam<scroll_case>
{
};

// Catches a wrong step, page, clamp or pan in the scroll arithmetic of both bars (range
// 0..100), and the division by zero when there is nothing to scroll.
TEST_P(RailWinScrollTest, GivesPositionAndPan)
{
    const scroll_case& c = GetParam();
    EXPECT_EQ(RailWin::scroll_to(c.code, c.position, c.thumb, 0, 100, c.image, c.client),
              c.expected);
}

// Image 1000 over client 400: step 600/99, one line per request, two per page.
// Image 410 over client 400: step 10/99, ten positions per line and per page.
// Image 2304 over client 100: step 2204/99, line 1, page 2 (1/page rounds to 1).
INSTANTIATE_TEST_SUITE_P(
    Codes, RailWinScrollTest,
    ::testing::Values(
        scroll_case{"LineUp", RailWin::sb_line_up, 50, 0, 1000, 400, {49, 294}},
        scroll_case{"LineDown", RailWin::sb_line_down, 50, 0, 1000, 400, {51, 306}},
        scroll_case{"PageUp", RailWin::sb_page_up, 50, 0, 1000, 400, {48, 288}},
        scroll_case{"PageDown", RailWin::sb_page_down, 50, 0, 1000, 400, {52, 312}},
        scroll_case{"ThumbPosition", RailWin::sb_thumb_position, 50, 75, 1000, 400, {75, 450}},
        scroll_case{"ThumbTrack", RailWin::sb_thumb_track, 50, 30, 1000, 400, {30, 180}},
        scroll_case{"Top", RailWin::sb_top, 50, 0, 1000, 400, {0, 0}},
        scroll_case{"Bottom", RailWin::sb_bottom, 50, 0, 1000, 400, {100, 600}},
        scroll_case{"EndScroll", RailWin::sb_end_scroll, 50, 0, 1000, 400, {50, 300}},
        scroll_case{"OtherCode", 9, 50, 0, 1000, 400, {0, 0}},
        scroll_case{"LineUpAtMin", RailWin::sb_line_up, 0, 0, 1000, 400, {0, 0}},
        scroll_case{"LineDownAtMax", RailWin::sb_line_down, 100, 0, 1000, 400, {100, 600}},
        scroll_case{"PageUpNearMin", RailWin::sb_page_up, 1, 0, 1000, 400, {0, 0}},
        scroll_case{"PageDownNearMax", RailWin::sb_page_down, 99, 0, 1000, 400, {100, 600}},
        scroll_case{"ThumbBeyondMax", RailWin::sb_thumb_track, 50, 150, 1000, 400, {100, 600}},
        scroll_case{"SmallExcessLineUp", RailWin::sb_line_up, 50, 0, 410, 400, {40, 4}},
        scroll_case{"SmallExcessLineDown", RailWin::sb_line_down, 50, 0, 410, 400, {60, 6}},
        scroll_case{"SmallExcessPageUp", RailWin::sb_page_up, 50, 0, 410, 400, {40, 4}},
        scroll_case{"SmallExcessPageDown", RailWin::sb_page_down, 50, 0, 410, 400, {60, 6}},
        scroll_case{"LongImagePageDown", RailWin::sb_page_down, 50, 0, 2304, 100, {52, 1146}},
        scroll_case{"LongImageThumb", RailWin::sb_thumb_position, 0, 33, 2304, 100, {33, 727}},
        scroll_case{"FitsExactlyLineDown", RailWin::sb_line_down, 50, 0, 400, 400, {0, 0}},
        scroll_case{"FitsExactlyBottom", RailWin::sb_bottom, 50, 0, 400, 400, {0, 0}},
        scroll_case{"SmallerThumb", RailWin::sb_thumb_position, 50, 70, 300, 400, {0, 0}},
        scroll_case{"NoClientPageDown", RailWin::sb_page_down, 50, 0, 500, 0, {0, 0}},
        scroll_case{"NoClientThumb", RailWin::sb_thumb_track, 50, 60, 500, 0, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
