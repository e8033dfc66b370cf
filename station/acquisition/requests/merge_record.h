// One decision of a request merger, handed from the merger to the request server by value.
#pragma once

#include <cstdint>

#include "station/acquisition/positions/line_segment.h"

struct merge_record
{
    enum kind_code : std::uint32_t
    {
        // Nothing to hand out.
        none = 0,
        // Take the image of this request; the segment is the request's own stretch.
        acquire = 1,
        // Answered by the image of the request named by covering_id.
        covered = 2,
        // Dropped without an image (only the merger that decides on whole groups makes it).
        dropped = 3,
    };

    // Back to the default record: every field 0, segment (0, 0).
    void clear() { *this = merge_record{}; }

    std::uint32_t id = 0;
    std::uint32_t kind = none;
    line_segment segment;
    std::uint32_t covering_id = 0;
    // 1 for the first camera's merger, 0 for the second's.
    std::uint8_t side = 0;
};
