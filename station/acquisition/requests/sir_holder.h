// Collects one side's requests into a run of nearby stretches, sorted by position, and hands a
// finished run to its sir_merger. Not used by the station. No lock: one thread at a time.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "station/acquisition/positions/line_segment.h"
#include "station/acquisition/requests/image_request.h"
#include "station/acquisition/requests/sir_merger.h"

class sir_holder
{
  public:
    sir_holder(std::uint8_t side, std::uint32_t merge_length, std::uint32_t flush_length,
               std::uint32_t max_gap);
    virtual ~sir_holder();
    sir_holder(const sir_holder&) = delete;
    sir_holder& operator=(const sir_holder&) = delete;

    void set_merge_length(std::uint32_t v);
    std::uint32_t merge_length() const { return merge_length_; }
    void set_flush_length(std::uint32_t factor) { flush_length_ = merge_length_ * factor; }
    // The max span becomes three times the gap.
    void set_max_gap(std::uint32_t v);
    void set_side(std::uint8_t v) { side_ = v; }

    // True when the request joined the run: same side, and it does not break the run.
    bool offer(const image_request& request);
    bool is_long() const;
    bool is_near(std::int32_t position) const;
    // Every queued request goes to the merger; true when the merger has output.
    bool flush();
    bool take(image_request& out);

    bool breaks_run(const image_request& request) const;
    void insert(const image_request& request);
    const line_segment& extent() const { return extent_; }

  private:
    std::uint8_t side_;
    std::uint32_t merge_length_;
    std::uint32_t flush_length_;
    std::uint32_t max_gap_;
    std::uint32_t max_span_ = 0;
    std::list<image_request> queue_;
    // (0, 0) while no run is open.
    line_segment extent_;
    std::unique_ptr<sir_merger> merger_;
};
