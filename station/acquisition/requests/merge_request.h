// A request waiting inside vi_merger: its id and its stretch along the travel direction.
#pragma once

#include <cstdint>

#include "station/acquisition/positions/line_segment.h"
#include "station/acquisition/requests/merge_record.h"

struct merge_request
{
    merge_request() = default;
    // Forward travel: the stretch starts at the position; backward it ends before it.
    merge_request(std::uint32_t request_id, std::uint32_t position, std::uint32_t length,
                  bool forward);

    // A dropped-kind record with this id and segment.
    merge_record to_record() const;

    std::uint32_t id = 0;
    line_segment segment;
};
