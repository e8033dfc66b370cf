// A grabber that checks every frame it receives: its lines must carry consecutive camera line
// numbers (an untorn frame) and follow the previous frame. Frames arrive on the
// frame-processing thread; the test thread reads the results.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/imaging/sim_control.h"
#include "station/acquisition/grabbers/grabber.h"
#include "station/core/images/_matrix_2D.h"

class recording_grabber : public grabber
{
  public:
    void positions(std::uint32_t* first, std::uint32_t* last) override { *first = *last = 0; }
    void reset() override {}
    void add_frame(const _matrix_2D& frame) override
    {
        if (slow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::uint32_t first = imaging::sim::line_tag(frame.data());
        bool torn = false;
        for (std::uint32_t y = 1; y < frame.height(); ++y) {
            torn = torn || imaging::sim::line_tag(frame.data() + y * frame.pitch()) != first + y;
        }
        std::lock_guard guard(lock_);
        torn_ += torn ? 1 : 0;
        firsts_.push_back(first);
        changed_.notify_all();
    }
    bool extract(std::uint32_t, mem_buf_proxy*, std::uint32_t*) override { return false; }
    std::uint32_t frame_count() override
    {
        std::lock_guard guard(lock_);
        return static_cast<std::uint32_t>(firsts_.size());
    }
    void poll_position() override
    {
        std::lock_guard guard(lock_);
        ++polls_;
        changed_.notify_all();
    }
    bool still_available(std::uint32_t) override { return false; }
    bool range_ready(std::uint32_t, std::int32_t) override { return false; }
    VTracker* tracker() override { return nullptr; }
    void set_ppi(std::uint32_t) override {}

    bool wait_frames(std::size_t n)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30),
                                 [&] { return firsts_.size() >= n; });
    }
    bool wait_polls(int n)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return polls_ >= n; });
    }
    // Waits until a frame whose first line is `line` has been delivered.
    bool wait_first_line(std::uint32_t line)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] {
            return !firsts_.empty() && firsts_.back() == line;
        });
    }
    std::vector<std::uint32_t> firsts()
    {
        std::lock_guard guard(lock_);
        return firsts_;
    }
    int torn()
    {
        std::lock_guard guard(lock_);
        return torn_;
    }

    bool slow = false;

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::uint32_t> firsts_; // guarded by lock_
    int torn_ = 0;                      // guarded by lock_
    int polls_ = 0;                     // guarded by lock_
};
