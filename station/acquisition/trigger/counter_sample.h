// The ten 16-bit readings of the trigger board's counters, in counter order: values[i] is the
// low half of counter i + 1. Also the counter field of the data-log record, so it stays 20 bytes.
#pragma once

#include <array>
#include <cstdint>

struct counter_sample
{
    std::array<std::uint16_t, 10> values{};
};

// No gaps: the record is stored byte for byte.
static_assert(sizeof(counter_sample) == 20);
