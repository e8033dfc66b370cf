#include <gtest/gtest.h>

#include "station/host/clocksync/position_mapper.h"
#include "station/host/clocksync/tests/fake_clock_mapper.h"

namespace {

class PositionMapperTest : public ::testing::Test
{
  protected:
    // A best statistic whose origin is station 0 ms at host clock 1000, mean 50 * 100 / 101.
    void make_best()
    {
        for (int k = 0; k < 101; ++k) {
            mapper_.now = std::uint32_t(100 * k);
            std::uint32_t host = std::uint32_t(100 * k + 1000);
            mapper_.sync_clock(&host);
        }
        ASSERT_EQ(mapper_.best().count(), 101u);
        ASSERT_DOUBLE_EQ(mapper_.best().mean(), 5000.0 / 101);
    }
    void add(position_pair station, position_pair host)
    {
        mapper_.add_correspondence(&station, &host);
    }
    fake_clock_mapper<position_mapper> mapper_;
};

// Catches a wrong interpolation on either list or a wrong turn of host clock into station time.
TEST_F(PositionMapperTest, InterpolatesHostCountToStationCount)
{
    make_best();
    add({1000, 10}, {2000, 100});
    add({2000, 20}, {3000, 200});
    // Host count 150 is host clock 2500, station time 2500 - 1000 + 0 - 49.5 = 1450.5, which
    // is station count 14.5.
    EXPECT_EQ(mapper_.map(150), 14u);
    // Host count 200 is clock 3000, station time 1950.5, count 19.5.
    EXPECT_EQ(mapper_.map(200), 19u);
}

// Catches a map that answers something other than its input when it cannot tell.
TEST_F(PositionMapperTest, AnswersInputWithoutBestStatisticOrPairs)
{
    add({1000, 10}, {2000, 100});
    add({2000, 20}, {3000, 200});
    EXPECT_EQ(mapper_.map(150), 150u);
    make_best();
    mapper_.reset();
    EXPECT_EQ(mapper_.map(150), 150u);
}

// Catches pairs far behind the newest that are never dropped.
TEST_F(PositionMapperTest, DropsPairsMoreThanTwelveThousandEightHundredBehind)
{
    make_best();
    add({1000, 10}, {2000, 100});
    add({2000, 20}, {3000, 200});
    ASSERT_EQ(mapper_.map(150), 14u);
    add({900000, 20000}, {900000, 20000});
    EXPECT_EQ(mapper_.map(150), 150u);
}

// Catches an enable that keeps old pairs.
TEST_F(PositionMapperTest, EnableRestartsLists)
{
    make_best();
    add({1000, 10}, {2000, 100});
    add({2000, 20}, {3000, 200});
    ASSERT_EQ(mapper_.map(150), 14u);
    mapper_.set_enabled(true);
    EXPECT_EQ(mapper_.map(150), 150u);
}

} // namespace
