// The frame store of one camera: receives the digitizer's frames, tracks positions and cuts
// images out by track position (1/16 inch units). Every call reaches an implementation through
// its camera chain's proxy_grabber, one call at a time, so implementations need no lock.
#pragma once

#include <cstdint>

#include "station/acquisition/grabbers/change_signal.h"

class _matrix_2D;
class mem_buf_proxy;
class VTracker;
struct size_2D;

class grabber
{
  public:
    virtual ~grabber() = default;

    // On: stored frames are replaced by a fill value. The base does nothing.
    virtual void set_simulation(std::uint8_t on);
    // The first and the last track position held.
    virtual void positions(std::uint32_t* first, std::uint32_t* last) = 0;
    // Forgets every stored frame.
    virtual void reset() = 0;
    // Stores one frame; called on the camera's frame-processing thread.
    virtual void add_frame(const _matrix_2D& frame) = 0;
    // Fills the image with the stretch that begins at the start position; true when the whole
    // stretch was delivered. Status: 0 in the current run, 1 passed before the last reversal,
    // 2 not reached yet; left unchanged without a tracker.
    virtual bool extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status) = 0;
    // Frames stored since the last reset.
    virtual std::uint32_t frame_count() = 0;
    // Reads the encoder position and feeds the tracker; called between frames.
    virtual void poll_position() = 0;
    // Whether a stretch at that position can still be served, now or later.
    virtual bool still_available(std::uint32_t position) = 0;
    // Whether that many lines from the position are completely stored and still held.
    virtual bool range_ready(std::uint32_t position, std::int32_t lines) = 0;
    // The position tracker, or null.
    virtual VTracker* tracker() = 0;
    virtual void set_ppi(std::uint32_t ppi) = 0;

    // Every frame of the station is 512 x 128.
    static void frame_size(size_2D* size);

    // Fired after each change of what the grabber holds or where the vehicle is, outside the
    // grabber's lock: by the camera chain's proxy after every stored frame and polled position.
    change_signal& changes() { return changes_; }

  private:
    change_signal changes_;
};
