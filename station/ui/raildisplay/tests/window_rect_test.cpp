#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "station/ui/raildisplay/window_rect.h"

namespace {

constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

struct edge_case
{
    const char* name;
    window_rect rect;
    std::int64_t width;
    std::int64_t height;
    bool area;
    // Whether it shares a pixel with a 1280 x 1024 screen at the origin.
    bool on_screen;
};

void PrintTo(const edge_case& c, std::ostream* os)
{
    *os << c.name;
}

class WindowRectEdgeTest : public ::testing::TestWithParam<edge_case>
{
};

const window_rect screen{0, 0, 1280, 1024};

// Catches extents that wrap (a left of -2^31 and a right of 2^31-1 is 2^32-1 wide, not -1),
// and an overlap test that sums edges and so wraps for rectangles at the ends of the range.
TEST_P(WindowRectEdgeTest, MeasuresAndComparesWithoutWrapping)
{
    const edge_case& c = GetParam();
    EXPECT_EQ(c.rect.width(), c.width);
    EXPECT_EQ(c.rect.height(), c.height);
    EXPECT_EQ(c.rect.has_area(), c.area);
    EXPECT_EQ(c.rect.intersects(screen), c.on_screen);
    EXPECT_EQ(screen.intersects(c.rect), c.on_screen);
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, WindowRectEdgeTest,
    ::testing::Values(
        edge_case{"Ordinary", {10, 20, 310, 220}, 300, 200, true, true},
        edge_case{"WholeRange",
                  {lowest, lowest, highest, highest},
                  4294967295LL,
                  4294967295LL,
                  true,
                  true},
        edge_case{"WholeRangeInverted",
                  {highest, highest, lowest, lowest},
                  -4294967295LL,
                  -4294967295LL,
                  false,
                  false},
        edge_case{"AtTheHighEnd", {highest - 10, 0, highest, 100}, 10, 100, true, false},
        edge_case{"AtTheLowEnd", {lowest, 0, lowest + 10, 100}, 10, 100, true, false},
        edge_case{"TouchingTheRightEdge", {1280, 0, 1400, 100}, 120, 100, true, false},
        edge_case{"OnePixelIn",
                  {1279, 1023, highest, highest},
                  highest - 1279LL,
                  highest - 1023LL,
                  true,
                  true},
        edge_case{"Empty", {100, 100, 100, 300}, 0, 200, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a union that loses an edge of either rectangle.
TEST(WindowRectTest, UnitedHoldsBoth)
{
    const window_rect left_screen{-1920, 0, 0, 1080};
    EXPECT_EQ(left_screen.united(screen), (window_rect{-1920, 0, 1280, 1080}));
    EXPECT_EQ(screen.united(window_rect{lowest, 5, highest, 6}),
              (window_rect{lowest, 0, highest, 1024}));
}

} // namespace
