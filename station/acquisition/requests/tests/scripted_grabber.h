// A grabber whose answers the test sets: the outcome of every cut, availability, readiness and
// frame counts, with every call recorded. Cut images are filled with a pattern made from the
// start position, so a file's pixels show which stretch was cut. Any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/positions/vtracker.h"

class scripted_grabber : public grabber
{
  public:
    static std::uint8_t pattern(std::uint32_t start, std::uint32_t row, std::uint32_t column)
    {
        return static_cast<std::uint8_t>(start * 3 + row * 7 + column);
    }

    void positions(std::uint32_t* first, std::uint32_t* last) override;
    void reset() override {}
    void add_frame(const _matrix_2D&) override {}
    bool extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status) override;
    std::uint32_t frame_count() override;
    void poll_position() override;
    bool still_available(std::uint32_t position) override;
    bool range_ready(std::uint32_t position, std::int32_t lines) override;
    VTracker* tracker() override { return &tracker_; }
    void set_ppi(std::uint32_t ppi) override;

    // Script.
    void set_extract(bool ok, std::uint32_t status);
    void set_available(bool available);
    void set_ready(bool ready);
    void set_frames(std::uint32_t frames);
    // While held, extract waits inside the call until released.
    void hold_extract();
    void release_extract();
    // Waits (up to a generous deadline) until a held extract has been entered.
    bool wait_extract_entered();

    // Record: start positions of the cuts with a full-size image, in order.
    std::vector<std::uint32_t> cuts();
    std::vector<std::uint32_t> ppis();
    int polls();

    // Moves the tracker to the line (six encoder positions per line at PPI 96).
    void move_to_line(std::uint32_t line);

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    VTracker tracker_;
    bool extract_ok_ = true;
    std::uint32_t status_ = 0;
    bool available_ = true;
    bool ready_ = true;
    std::uint32_t frames_ = 0;
    bool held_ = false;
    bool entered_ = false;
    std::vector<std::uint32_t> cuts_;
    std::vector<std::uint32_t> ppis_;
    int polls_ = 0;
};
