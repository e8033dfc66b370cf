/*
 * Builds a request's stretch from its travel direction and turns it into a record.
 */
#include "station/acquisition/requests/merge_request.h"

merge_request::merge_request(std::uint32_t request_id, std::uint32_t position, std::uint32_t length,
                             bool forward)
    : id(request_id)
{
    // Position 1000 and length 64 give (1000, 1063) forward and (936, 999) backward.
    const std::uint32_t first = forward ? position : position - length;
    segment = line_segment(static_cast<std::int32_t>(first),
                           static_cast<std::int32_t>(first + length - 1));
}

merge_record merge_request::to_record() const
{
    merge_record r;
    r.id = id;
    r.segment = segment;
    r.kind = merge_record::dropped;
    return r;
}
