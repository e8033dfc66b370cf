// One data-log record: 48 bytes, the same layout in memory and in data.log (little-endian,
// no gaps), also the latest record the monitor shows. A plain value, copied freely.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "station/acquisition/trigger/counter_sample.h"

struct dc_record
{
    // What the record notes.
    enum kind : std::uint32_t
    {
        sample = 0,
        start = 1,
        stop = 2,
        simulation_on = 3,
        simulation_off = 4,
        request = 5,
    };

    std::uint32_t type = 0;
    // A request's position as the host gave it, else 0.
    std::uint32_t a = 0;
    // A request's id, else 0.
    std::uint32_t b = 0;
    // The position recorded with a request, else 0.
    std::uint32_t position = 0;
    // The logger's position offset in 1/16 inch when the record was made.
    std::int32_t offset = 0;
    counter_sample counters;
    std::uint32_t reserved = 0;
    // position + offset.
    std::uint32_t corrected = 0;
};

static_assert(std::endian::native == std::endian::little, "data.log is the memory image");
static_assert(std::is_trivially_copyable_v<dc_record>);
static_assert(sizeof(dc_record) == 48);
static_assert(offsetof(dc_record, type) == 0);
static_assert(offsetof(dc_record, a) == 4);
static_assert(offsetof(dc_record, b) == 8);
static_assert(offsetof(dc_record, position) == 12);
static_assert(offsetof(dc_record, offset) == 16);
static_assert(offsetof(dc_record, counters) == 20);
static_assert(offsetof(dc_record, reserved) == 40);
static_assert(offsetof(dc_record, corrected) == 44);
