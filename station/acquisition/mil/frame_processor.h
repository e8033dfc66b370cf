// The frame-processing thread of one grabbing digitizer: the grab hook queues filled ring
// buffers, and this thread hands them one after the other, in order, to the digitizer's
// grabber; between frames it lets the grabber poll its position. Launched through the thread
// launcher; push_frame runs on the imaging library's grab thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "runtime/thread_context_i.h"

class mil_buf;
class mil_digitizer;

class frame_processor : public thread_context_i
{
  public:
    // ring_size: the ring buffers the library grabs into (failed ones left out), at least 1.
    frame_processor(mil_digitizer* owner, std::uint32_t ring_size);
    frame_processor(const frame_processor&) = delete;
    frame_processor& operator=(const frame_processor&) = delete;

    // Grab thread. Queues the buffer; when the ring would otherwise overrun, drops the oldest
    // queued frame (true is returned then). Before returning it waits while `next`, the buffer
    // the library fills next, is still being delivered, so that a frame is never refilled
    // under the grabber's copy.
    bool push_frame(mil_buf* buffer, const mil_buf* next);

    // Any thread: the next pass ends the thread, also a first pass that has not begun yet
    // (a stop message posted before the thread made its queue would be lost).
    void request_stop();

    bool run_step(bool stop) override;
    void cleanup() override;

    // How long a wake-up waits for a frame before the grabber polls its position.
    static constexpr std::chrono::milliseconds frame_wait{100};

  private:
    void deliver_all(std::unique_lock<std::mutex>& guard);

    mil_digitizer* owner_;
    std::uint32_t ring_size_;
    // A standard mutex rather than a Locker: the grab hook waits on a condition with it.
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<mil_buf*> queue_;          // guarded by lock_, oldest first
    const mil_buf* delivering_ = nullptr; // guarded by lock_
    bool stop_requested_ = false;         // guarded by lock_
};
