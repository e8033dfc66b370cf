/*
 * Passes filled buffers from the grab thread to the digitizer through one queue. push_frame adds
 * at the back and may block; run_step waits for work and deliver_all empties the queue. Both sides
 * wait on the same condition variable, so changes are announced with notify_all.
 */
#include "station/acquisition/mil/frame_processor.h"

#include "station/acquisition/mil/mil_buf.h"
#include "station/acquisition/mil/mil_digitizer.h"

// A ring size of 0 becomes 1, so that ring_size_ - 1 cannot wrap to a huge limit.
frame_processor::frame_processor(mil_digitizer* owner, std::uint32_t ring_size)
    : owner_(owner), ring_size_(ring_size == 0 ? 1 : ring_size)
{
}

bool frame_processor::push_frame(mil_buf* buffer, const mil_buf* next)
{
    std::unique_lock guard(lock_);
    bool dropped = false;
    // Frames queued plus the one in delivery stay below the ring size: the library refills
    // the buffers cyclically, so an older queued buffer would be refilled before its turn.
    const std::size_t limit = ring_size_ - 1;
    // With 4 buffers the limit is 3: one frame in delivery and two queued drop the oldest, and the
    // push restores 3.
    while (!queue_.empty() && queue_.size() + (delivering_ != nullptr ? 1 : 0) >= limit) {
        queue_.pop_front();
        dropped = true;
    }
    queue_.push_back(buffer);
    changed_.notify_all();
    changed_.wait(
        guard, [&] { return delivering_ != next && (queue_.empty() || queue_.front() != next); });
    return dropped;
}

void frame_processor::request_stop()
{
    std::lock_guard guard(lock_);
    stop_requested_ = true;
    changed_.notify_all();
}

bool frame_processor::run_step(bool stop)
{
    std::unique_lock guard(lock_);
    if (stop || stop_requested_) {
        return false;
    }
    if (!changed_.wait_for(guard, frame_wait, [&] { return !queue_.empty() || stop_requested_; })) {
        guard.unlock();
        owner_->on_idle();
        return true;
    }
    deliver_all(guard);
    return !stop_requested_;
}

void frame_processor::deliver_all(std::unique_lock<std::mutex>& guard)
{
    while (!queue_.empty()) {
        mil_buf* frame = queue_.front();
        queue_.pop_front();
        // Set before unlocking, so push_frame still sees a frame that has left the queue as in
        // use.
        delivering_ = frame;
        guard.unlock();
        owner_->on_frame(*frame);
        guard.lock();
        delivering_ = nullptr;
        changed_.notify_all();
    }
}

// Emptying the queue also releases a push_frame waiting for `next` to leave the front.
void frame_processor::cleanup()
{
    std::lock_guard guard(lock_);
    queue_.clear();
    changed_.notify_all();
}
