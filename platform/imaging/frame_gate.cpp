/*
 * Hands frame turns to the grab thread under one mutex and one condition variable. grant raises
 * granted_, wait_turn counts a pumped turn in taken_ and frame_done counts it in done_;
 * wait_granted_done waits until done_ has caught up with granted_. Stops and nudges end either
 * kind of waiting early.
 */
#include "platform/imaging/frame_gate.h"

namespace imaging {

frame_gate::turn frame_gate::wait_turn(bool pumped, double frame_rate)
{
    std::unique_lock guard(lock_);
    const std::uint64_t seen = nudges_;
    if (pumped) {
        changed_.wait(guard, [&] { return stop_ || granted_ > taken_ || nudges_ != seen; });
        if (stop_) {
            return turn::stop;
        }
        // A grant goes before a nudge: recheck is the answer only when no grant is left.
        if (granted_ <= taken_) {
            return turn::recheck;
        }
        ++taken_;
        return turn::pumped_frame;
    }
    // A rate of zero or less skips the wait, so the frame is due at once.
    if (frame_rate > 0.0) {
        const auto period = std::chrono::duration<double>(1.0 / frame_rate);
        changed_.wait_for(guard, period, [&] { return stop_ || nudges_ != seen; });
    }
    if (stop_) {
        return turn::stop;
    }
    return nudges_ != seen ? turn::recheck : turn::free_frame;
}

void frame_gate::frame_done(turn t)
{
    if (t != turn::pumped_frame) {
        return;
    }
    std::lock_guard guard(lock_);
    ++done_;
    changed_.notify_all();
}

void frame_gate::grant(std::uint32_t frames)
{
    std::lock_guard guard(lock_);
    granted_ += frames;
    changed_.notify_all();
}

bool frame_gate::wait_granted_done(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return done_ >= granted_; });
}

void frame_gate::request_stop()
{
    std::lock_guard guard(lock_);
    stop_ = true;
    changed_.notify_all();
}

void frame_gate::rearm()
{
    std::lock_guard guard(lock_);
    // The counters stay, so grants not yet taken carry over.
    stop_ = false;
}

void frame_gate::nudge()
{
    std::lock_guard guard(lock_);
    ++nudges_;
    changed_.notify_all();
}

} // namespace imaging
