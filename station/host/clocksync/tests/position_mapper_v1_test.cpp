#include <gtest/gtest.h>

#include "station/host/clocksync/position_mapper_v1.h"

namespace {

// Catches an offset taken the wrong way round, kept over a reset or over a start or stop.
TEST(PositionMapperV1Test, OffsetFromStatusAndResetByStartStop)
{
    position_mapper_v1 mapper;
    position_pair station{123, 1000};
    position_pair host{456, 400};
    mapper.add_correspondence(&station, &host);
    EXPECT_EQ(mapper.map(5), 605u);
    mapper.reset();
    EXPECT_EQ(mapper.map(5), 5u);
    mapper.add_correspondence(&host, &station);
    EXPECT_EQ(mapper.map(1000), 400u);
    EXPECT_EQ(mapper.map(0), std::uint32_t(-600));
    mapper.set_enabled(false);
    EXPECT_EQ(mapper.map(5), 5u);
}

} // namespace
