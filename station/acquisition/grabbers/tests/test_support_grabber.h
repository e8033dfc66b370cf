// A grabber that counts what reaches it, for the digitizer tests.
#pragma once

#include <vector>

#include "station/acquisition/grabbers/grabber.h"
#include "station/core/images/_matrix_2D.h"

// Records calls instead of keeping lines: each added frame leaves its data pointer in frames and
// each poll raises a counter, while the queries report no lines, so code under test gets no image
// from it.
class counting_grabber : public grabber
{
  public:
    void positions(std::uint32_t* first, std::uint32_t* last) override
    {
        *first = 0;
        *last = 0;
    }
    void reset() override {}
    void add_frame(const _matrix_2D& frame) override { frames.push_back(frame.data()); }
    bool extract(std::uint32_t, mem_buf_proxy*, std::uint32_t*) override { return false; }
    std::uint32_t frame_count() override { return static_cast<std::uint32_t>(frames.size()); }
    void poll_position() override { ++polls; }
    bool still_available(std::uint32_t) override { return false; }
    bool range_ready(std::uint32_t, std::int32_t) override { return false; }
    VTracker* tracker() override { return nullptr; }
    void set_ppi(std::uint32_t) override {}

    // Addresses only, in order of arrival; they may be read through only while the frame's buffer
    // still exists.
    std::vector<const std::uint8_t*> frames;
    int polls = 0;
};
