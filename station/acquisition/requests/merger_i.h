// A request merger of one camera: groups the host's requests so that one 384-unit image answers
// every request whose centre falls into it, and hands out its decisions one at a time.
// Positions and lengths are in 1/16 inch.
#pragma once

#include <cstdint>

#include "station/acquisition/requests/merge_record.h"

class VTracker;

class merger_i
{
  public:
    virtual ~merger_i() = default;

    // tracker is the camera's, not owned, and outlives the merger's use.
    virtual void init(VTracker* tracker, std::uint32_t frame_length, double ratio,
                      std::uint8_t side) = 0;
    virtual void add_request(std::uint32_t id, std::uint32_t position, std::uint32_t length) = 0;
    // The next decision, or a record of kind none.
    virtual merge_record next_result() = 0;
    virtual bool is_overloaded() = 0;
    virtual std::uint32_t pending_count() = 0;
    virtual void reset() = 0;
};
