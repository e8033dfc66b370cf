// Reads the encoder position once per stored camera frame, feeds the tracker and hands back the
// range of stored lines that has become safe, with a dead band of 256 positions around the last
// decision so that jitter at a standstill settles nothing. Called on one camera's
// frame-processing thread only; it does not lock.
#pragma once

#include <cstdint>

#include "station/acquisition/positions/line_segment.h"

class VTracker;

class PosHyster
{
  public:
    static constexpr std::uint32_t dead_band = 256;
    // A line count that leaves the anchor where it is.
    static constexpr std::uint32_t no_line_count = 0xFFFFFFFFu;

    PosHyster();
    virtual ~PosHyster() = default;

    // The tracker to feed; borrowed, it must outlive this object.
    void set_tracker(VTracker* tracker) { tracker_ = tracker; }
    // The lines that became safe since the last range, counted back from line_count (the
    // lines stored so far); (0, 0) when none did. The sum of the two encoder counts goes to
    // *sum. A sample whose counters could not all be read is skipped: (0, 0), nothing changes.
    line_segment update(std::uint32_t* sum, std::uint32_t line_count);
    // Feeds the current position to the tracker while no frame comes; false on a reversal.
    // A sample that could not be read is skipped (true).
    bool poll_direction();
    void reset();

    std::int32_t safe_position() const { return safe_; }
    const line_segment& window() const { return window_; }

  private:
    line_segment take_position(std::int32_t position, std::uint32_t line_count);

    VTracker* tracker_ = nullptr;
    std::int32_t anchor_line_ = 0;
    std::int32_t anchor_position_ = 0;
    line_segment window_;
    std::int32_t safe_ = 0;
};
