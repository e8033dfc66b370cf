// One correspondence of a clock and a count: x the clock (ms), y the count. Plain value.
#pragma once

#include <cstdint>

struct position_pair
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};
