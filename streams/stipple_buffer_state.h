// The position of a stipple buffer, taken as a snapshot and restored to rewind
// the buffer to the start of an incomplete message. Plain value; any thread.
#pragma once

#include <cstdint>

#include "streams/strova_export.h"

template <typename Byte> class stipple_buffer;

class STROVA64_API stipple_buffer_state
{
  public:
    stipple_buffer_state() = default;
    stipple_buffer_state(const stipple_buffer_state&) = default;
    stipple_buffer_state& operator=(const stipple_buffer_state&) = default;
    virtual ~stipple_buffer_state();

    // Counts one more change and rewinds everything else to zero.
    void clear();

    // Incremented by every add and clear; carried by snapshots, never compared.
    std::uint32_t change_counter() const { return change_counter_; }
    // Total length of the segments added since the last clear.
    std::uint32_t size() const { return size_; }
    // Bytes not yet read (input) or written (output).
    std::uint32_t remainder() const { return remainder_; }
    // Segment holding the next byte; the segment count once the buffer is used up.
    std::uint32_t segment_index() const { return segment_index_; }
    // Next byte inside that segment; 0 once the buffer is used up.
    std::uint32_t offset() const { return offset_; }

  private:
    template <typename Byte> friend class stipple_buffer;

    std::uint32_t change_counter_ = 0;
    std::uint32_t size_ = 0;
    std::uint32_t remainder_ = 0;
    std::uint32_t segment_index_ = 0;
    std::uint32_t offset_ = 0;
};
