/*
 * Turns host counts into station counts by adding one stored difference modulo 2^32, so a station
 * count below the host's works as well.
 */
#include "station/host/clocksync/position_mapper_v1.h"

position_mapper_v1::position_mapper_v1()
{
    second_stopwatch_.Start();
}

void position_mapper_v1::reset()
{
    offset_ = 0;
}

void position_mapper_v1::add_correspondence(position_pair* station, position_pair* host)
{
    offset_ = std::int32_t(station->y - host->y);
}

std::uint32_t position_mapper_v1::map(std::uint32_t value)
{
    return value + std::uint32_t(offset_.load());
}

void position_mapper_v1::set_enabled(bool)
{
    reset();
}
