// Internal core of stipple_inbuf and stipple_outbuf: a list of caller-owned
// segments walked as one run of bytes, with the position kept as a
// stipple_buffer_state. Not exported; one thread at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "streams/stipple_buffer_state.h"
#include "streams/stream_error.h"

// One caller-owned run of bytes; a list never holds an empty or null one. start is the
// number of bytes listed before it, so a position can be checked without walking the list.
template <typename Byte> struct stipple_segment
{
    Byte* data;
    std::uint32_t length;
    std::uint32_t start;
};

template <typename Byte> class stipple_buffer
{
  public:
    // Offsets and sizes are 32-bit and a buffer stays below 2^31 bytes.
    static constexpr unsigned long max_size = 0x7FFFFFFFul;

    stipple_buffer() = default;
    stipple_buffer(const stipple_buffer&) = default;
    stipple_buffer& operator=(const stipple_buffer&) = default;
    virtual ~stipple_buffer() = default;

    // A null pointer or an empty length lists nothing. A segment that would take
    // the buffer to 2^31 bytes or more is refused with std::length_error before
    // anything changes, since the 32-bit position could no longer reach it.
    void add(Byte* p, unsigned long n)
    {
        if (p == nullptr || n == 0)
            return;
        if (n > max_size - state_.size_)
            throw std::length_error("stipple buffer would reach 2^31 bytes");
        segments_.push_back({p, static_cast<std::uint32_t>(n), state_.size_});
        state_.size_ += static_cast<std::uint32_t>(n);
        state_.remainder_ += static_cast<std::uint32_t>(n);
        ++state_.change_counter_;
    }

    void clear()
    {
        segments_.clear();
        state_.clear();
    }

    const stipple_buffer_state& state() const { return state_; }

    // A snapshot of other content is ignored. Beyond the size, its position must name a byte
    // of the current list that lies as far from the start as its remainder says: a snapshot
    // taken before a clear and applied after a refill of the same size with other segments
    // would otherwise send the next read or write past the list.
    void restore(const stipple_buffer_state& s)
    {
        if (s.size_ == state_.size_ && designates_position(s))
            state_ = s;
    }

    // Copies the next W bytes of the segments to value, in memory order.
    template <std::uint32_t W> void read(void* value)
    {
        check(W);
        if (Byte* at = claim(W)) {
            std::memcpy(value, at, W);
            return;
        }
        walk(W, [value](Byte* seg, std::uint32_t done, std::uint32_t n) {
            std::memcpy(static_cast<unsigned char*>(value) + done, seg, n);
        });
    }

    // Copies W bytes of value into the next W bytes of the segments.
    template <std::uint32_t W> void write(const void* value)
    {
        check(W);
        if (Byte* at = claim(W)) {
            std::memcpy(at, value, W);
            return;
        }
        walk(W, [value](Byte* seg, std::uint32_t done, std::uint32_t n) {
            std::memcpy(seg, static_cast<const unsigned char*>(value) + done, n);
        });
    }

    // Moves on n bytes as n single-byte steps would: a skip ending at a segment's
    // end leaves the position at the start of the next one.
    void skip(unsigned long n)
    {
        if (n == 0)
            return;
        if (n > state_.remainder_)
            throw stream_error{err_buffer_exhausted};
        std::uint64_t offset = std::uint64_t{state_.offset_} + n;
        while (state_.segment_index_ < segments_.size() &&
               offset >= segments_[state_.segment_index_].length) {
            offset -= segments_[state_.segment_index_].length;
            ++state_.segment_index_;
        }
        state_.offset_ = static_cast<std::uint32_t>(offset);
        state_.remainder_ -= static_cast<std::uint32_t>(n);
    }

  private:
    bool designates_position(const stipple_buffer_state& s) const
    {
        if (s.segment_index_ == segments_.size())
            return s.offset_ == 0 && s.remainder_ == 0;
        if (s.segment_index_ > segments_.size())
            return false;
        const stipple_segment<Byte>& seg = segments_[s.segment_index_];
        return s.offset_ < seg.length && s.remainder_ == s.size_ - seg.start - s.offset_;
    }

    // Checked before anything moves, so an exhausted buffer keeps its position
    // and the caller's destination keeps its value.
    void check(std::uint32_t w) const
    {
        if (state_.remainder_ < w)
            throw stream_error{err_buffer_exhausted};
    }

    // The common case, a value wholly inside the current segment: moves the
    // position on and gives the value's place, or null when the value reaches
    // the segment's end. The position moves before the caller's bytes do, so
    // the byte copy cannot force the state to be read again.
    Byte* claim(std::uint32_t w)
    {
        const stipple_segment<Byte>& seg = segments_[state_.segment_index_];
        const std::uint32_t offset = state_.offset_;
        if (offset + w >= seg.length)
            return nullptr;
        state_.offset_ = offset + w;
        state_.remainder_ -= w;
        return seg.data + offset;
    }

    // A value that reaches a segment's end is copied segment by segment, which
    // touches the same bytes as a byte-by-byte walk.
    template <typename Copy> void walk(std::uint32_t w, Copy copy)
    {
        std::uint32_t done = 0;
        while (done < w) {
            const stipple_segment<Byte>& seg = segments_[state_.segment_index_];
            const std::uint32_t n = std::min(w - done, seg.length - state_.offset_);
            copy(seg.data + state_.offset_, done, n);
            done += n;
            state_.offset_ += n;
            if (state_.offset_ == seg.length) {
                state_.offset_ = 0;
                ++state_.segment_index_;
            }
        }
        state_.remainder_ -= w;
    }

    std::vector<stipple_segment<Byte>> segments_;
    stipple_buffer_state state_;
};

// The read-only form behind stipple_inbuf.
class const_stipple_buffer final : public stipple_buffer<const unsigned char>
{
};

// The writable form behind stipple_outbuf.
class nonconst_stipple_buffer final : public stipple_buffer<unsigned char>
{
};
