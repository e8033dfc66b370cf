// Paces one digitizer's simulated camera: free-running at a frame rate or frame by frame as a
// test grants them, and woken at once by a stop. Shared by the grab thread and the controls.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace imaging {

class frame_gate
{
  public:
    enum class turn
    {
        free_frame,   // a free-running frame is due
        pumped_frame, // a granted frame is due
        recheck,      // the pacing changed: ask again
        stop,
    };

    // Grab thread: waits for the next frame's turn.
    turn wait_turn(bool pumped, double frame_rate);
    // Grab thread: the frame of that turn has been filled and its hook has returned.
    void frame_done(turn t);
    void grant(std::uint32_t frames);
    bool wait_granted_done(std::chrono::milliseconds timeout);
    void request_stop();
    void rearm();
    // Wakes a waiting grab thread so that it sees a changed pacing.
    void nudge();

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false;         // guarded by lock_
    std::uint64_t nudges_ = 0;  // guarded by lock_
    std::uint64_t granted_ = 0; // guarded by lock_
    std::uint64_t taken_ = 0;   // guarded by lock_
    std::uint64_t done_ = 0;    // guarded by lock_
};

} // namespace imaging
