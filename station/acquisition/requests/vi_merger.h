// A request merger that keeps its pending requests sorted along the direction of travel and
// decides on whole groups once the vehicle has moved well past them; a reversal drops what is
// pending. Not used by the station. No lock: one thread at a time.
#pragma once

#include <cstdint>
#include <list>

#include "station/acquisition/requests/merge_request.h"
#include "station/acquisition/requests/merger_i.h"

class vi_merger : public merger_i
{
  public:
    // More pending requests than this count as overloaded.
    static constexpr std::uint32_t overload_count = 30;

    vi_merger() = default;

    void init(VTracker* tracker, std::uint32_t frame_length, double ratio,
              std::uint8_t side) override;
    void add_request(std::uint32_t id, std::uint32_t position, std::uint32_t length) override;
    merge_record next_result() override;
    bool is_overloaded() override { return pending_.size() > overload_count; }
    std::uint32_t pending_count() override { return static_cast<std::uint32_t>(pending_.size()); }
    // Drops the pending requests only when the direction of travel has changed.
    void reset() override;

  private:
    void drop_on_reversal(bool forward);
    bool flush_due(std::uint32_t line);
    void emit_group();
    void emit_acquire(const merge_request& group);
    bool tracker_forward() const;

    VTracker* tracker_ = nullptr;
    std::uint8_t direction_ = 1;
    std::uint32_t frame_length_ = 384;
    std::uint32_t window_length_ = 288;
    std::list<merge_request> pending_;
    std::list<merge_record> results_;
    std::int32_t span_ = 0;
    std::uint8_t side_ = 0;
};
