#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/positions/distance_line_map.h"

namespace {

// Steady travel on offset 126 up to distance 1000, a stop that put 2560 lines on the ring,
// travel on from 1001 to 2000, a turn that hands out nothing for distances 2001..2255, and
// travel on after it from 2256 with 2560 - 256 more lines.
distance_line_map travelled_map()
{
    distance_line_map map(16);
    map.add(0, 1, 126);
    for (std::int64_t d = 1; d < 1000; d += 128)
        map.add(d, std::min<std::int64_t>(d + 127, 1000), 126);
    map.add(1001, 2000, 126 + 2560);
    map.add(2256, 3000, 126 + 2560 - 256);
    return map;
}

struct lookup_case
{
    std::string name;
    std::int64_t distance;
    std::int64_t offset;
};

const lookup_case lookup_cases[] = {
    {"BeforeEveryStretch", -50, 126},  {"FirstDistance", 0, 126},
    {"LastBeforeTheStop", 1000, 126},  {"FirstAfterTheStop", 1001, 2686},
    {"LastBeforeTheTurn", 2000, 2686}, {"InTheTurnTakesTheRunAfterIt", 2100, 2430},
    {"FirstAfterTheTurn", 2256, 2430}, {"BeyondEveryStretch", 90000, 2430},
};

void PrintTo(const lookup_case& c, std::ostream* os)
{
    *os << c.name;
}

class DistanceLineMapLookupTest : public testing::TestWithParam<lookup_case>
{
};

// Catches a lookup that takes the neighbouring stretch at a boundary, or the run before a
// turn for the distances of the turn itself.
TEST_P(DistanceLineMapLookupTest, OffsetOfTheStretchHoldingTheDistance)
{
    const distance_line_map map = travelled_map();
    ASSERT_EQ(map.size(), 3u);
    std::int64_t offset = -1;
    ASSERT_TRUE(map.offset_at(GetParam().distance, &offset));
    EXPECT_EQ(offset, GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Distances, DistanceLineMapLookupTest, testing::ValuesIn(lookup_cases),
                         [](const auto& info) { return info.param.name; });

TEST(DistanceLineMapTest, EmptyMapAnswersNothing)
{
    distance_line_map map(4);
    std::int64_t offset = 77;
    EXPECT_FALSE(map.offset_at(0, &offset));
    EXPECT_EQ(offset, 77);
    map.add(10, 20, 5);
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(map.offset_at(15, &offset));
}

// Catches a range that reaches back into the newest stretch moving lines already handed out.
TEST(DistanceLineMapTest, OverlapKeepsTheOlderLines)
{
    distance_line_map map(4);
    map.add(0, 100, 10);
    map.add(90, 200, 20);
    map.add(150, 180, 30);
    std::int64_t offset = 0;
    ASSERT_TRUE(map.offset_at(95, &offset));
    EXPECT_EQ(offset, 10);
    ASSERT_TRUE(map.offset_at(101, &offset));
    EXPECT_EQ(offset, 20);
    ASSERT_TRUE(map.offset_at(200, &offset));
    EXPECT_EQ(offset, 20);
    EXPECT_EQ(map.size(), 2u);
}

// Catches stretches kept after the ring overwrote their lines (the map would grow without
// bound) or forgotten while some of their lines are still held.
TEST(DistanceLineMapTest, ForgetsOnlyStretchesWhollyOverwritten)
{
    distance_line_map map(8);
    map.add(0, 99, 0);      // lines 0..99
    map.add(100, 199, 50);  // lines 150..249
    map.add(200, 299, 100); // lines 300..399
    map.forget_lines_before(100);
    EXPECT_EQ(map.size(), 2u);
    map.forget_lines_before(249);
    EXPECT_EQ(map.size(), 2u);
    map.forget_lines_before(250);
    EXPECT_EQ(map.size(), 1u);
    map.forget_lines_before(100000);
    EXPECT_EQ(map.size(), 1u);
    std::int64_t offset = 0;
    ASSERT_TRUE(map.offset_at(0, &offset));
    EXPECT_EQ(offset, 100);
}

// Catches a full map that stops taking ranges, or loses the order of its stretches when it
// wraps around its room.
TEST(DistanceLineMapTest, FullMapForgetsTheOldest)
{
    distance_line_map map(3);
    for (std::int64_t i = 0; i < 10; ++i)
        map.add(i * 10, i * 10 + 9, i);
    EXPECT_EQ(map.size(), 3u);
    for (std::int64_t i = 7; i < 10; ++i) {
        std::int64_t offset = -1;
        ASSERT_TRUE(map.offset_at(i * 10 + 5, &offset));
        EXPECT_EQ(offset, i);
    }
    std::int64_t offset = -1;
    ASSERT_TRUE(map.offset_at(5, &offset));
    EXPECT_EQ(offset, 7);
}

} // namespace
