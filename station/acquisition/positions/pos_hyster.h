// Reads the encoder position once per stored camera frame, feeds the tracker and hands back the
// range of stored lines that has become safe, with a dead band of 256 positions around the last
// decision so that jitter at a standstill settles nothing. Called on one camera's
// frame-processing thread only; it does not lock.
//
// The encoder position and the line count are 32-bit values that wrap around on a long run:
// a position is taken as the nearest one to the last, a line count as the next at or after
// the last, and both are kept unwrapped in 64 bits; the lines handed out are the low 32 bits
// of the unwrapped ones.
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

    std::int32_t safe_position() const { return static_cast<std::int32_t>(safe_); }
    line_segment window() const;

  private:
    line_segment take_position(std::int32_t position, std::uint32_t line_count);

    VTracker* tracker_ = nullptr;
    // The last position read, unwrapped.
    std::int64_t position_ = 0;
    std::int64_t anchor_line_ = 0;
    std::int64_t anchor_position_ = 0;
    // The dead band, ascending: window_first_ .. window_first_ + dead_band - 1.
    std::int64_t window_first_ = 0;
    std::int64_t safe_ = 0;
};
