// The station's request merger, one per camera: the first request of a group opens a window of
// the window length around its centre; later requests whose centre falls inside are covered by
// it; the first outside closes the group and opens the next. An open group is also closed once
// the vehicle has moved more than 2000 units from where it was opened.
// Positions wrap around in 32 bits, the windows with them: a window near either end of the
// range covers the positions near it on the circle of 2^32 positions, never the rest.
// add_request runs on the request-delivering thread (host or user interface), next_result on
// the merger-poll thread, reset on the stopping thread; each locks the merger for its length.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "station/acquisition/requests/merge_record.h"
#include "station/acquisition/requests/merger_i.h"

class high_speed_merger : public merger_i
{
  public:
    // Distance from the opening position beyond which an open group is handed out.
    static constexpr std::int64_t flush_distance = 2000;

    high_speed_merger() = default;
    high_speed_merger(const high_speed_merger&) = delete;
    high_speed_merger& operator=(const high_speed_merger&) = delete;

    // Window length = frame length - trunc(frame length x ratio): 269 for 384 and 0.3.
    void init(VTracker* tracker, std::uint32_t frame_length, double ratio,
              std::uint8_t side) override;
    void add_request(std::uint32_t id, std::uint32_t position, std::uint32_t length) override;
    merge_record next_result() override;
    bool is_overloaded() override { return false; }
    std::uint32_t pending_count() override { return 0; }
    // Drops the open group and every queued decision; their ids go to the session log only.
    void reset() override;

    std::uint32_t window_length() const { return window_length_; }

  private:
    // Callers hold mutex_.
    void open_window(const merge_record& request, std::uint32_t centre, std::uint32_t length);
    bool in_window(std::uint32_t centre) const;
    std::uint32_t current_line() const;

    VTracker* tracker_ = nullptr;
    std::uint32_t frame_length_ = 0;
    std::uint32_t window_length_ = 0;
    // The rest is guarded by mutex_. The window holds window_length_ positions from its lower
    // end on.
    bool window_open_ = false;
    std::uint32_t window_low_ = 0;
    std::uint8_t side_ = 0;
    std::deque<merge_record> queue_;
    merge_record current_;
    std::uint32_t stamp_ = 0;
    std::mutex mutex_;
};
