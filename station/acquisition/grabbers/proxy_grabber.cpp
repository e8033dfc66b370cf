/*
 * Puts one lock around a replaceable grabber: each forwarded call takes lock_, tests target_ and
 * runs the target before letting go. add_frame and poll_position hold the lock in an inner scope,
 * so that it is released before they fire. The signal fired is the proxy's own, not the target's,
 * so a waiter's noted count stays meaningful across a target switch.
 */
#include "station/acquisition/grabbers/proxy_grabber.h"

#include "runtime/auto_locker.h"

void proxy_grabber::set_target(grabber* target)
{
    // A switch fires nothing: waiters are next woken by a frame or poll through the new target.
    auto_locker lock(&lock_);
    target_ = target;
}

void proxy_grabber::set_simulation(std::uint8_t on)
{
    auto_locker lock(&lock_);
    if (target_ != nullptr) {
        target_->set_simulation(on);
    }
}

void proxy_grabber::positions(std::uint32_t* first, std::uint32_t* last)
{
    // Written before the target is asked: a target that leaves one unwritten (the set-up
    // grabber's first) reads 0 here.
    *first = 0;
    *last = 0;
    auto_locker lock(&lock_);
    if (target_ != nullptr) {
        target_->positions(first, last);
    }
}

void proxy_grabber::reset()
{
    auto_locker lock(&lock_);
    if (target_ != nullptr) {
        target_->reset();
    }
}

void proxy_grabber::add_frame(const _matrix_2D& frame)
{
    {
        auto_locker lock(&lock_);
        if (target_ == nullptr) {
            // Leaves the whole method: with nothing stored, no waiter is woken.
            return;
        }
        target_->add_frame(frame);
    }
    // Once the lock is free: a waiter woken here looks through the proxy at once.
    changes().fire();
}

bool proxy_grabber::extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status)
{
    auto_locker lock(&lock_);
    return target_ != nullptr && target_->extract(start, image, status);
}

std::uint32_t proxy_grabber::frame_count()
{
    auto_locker lock(&lock_);
    return target_ != nullptr ? target_->frame_count() : 0;
}

void proxy_grabber::poll_position()
{
    {
        auto_locker lock(&lock_);
        if (target_ == nullptr) {
            return;
        }
        target_->poll_position();
    }
    // Fired for each poll, even if the position has not moved, so a woken waiter must test its own
    // condition again.
    changes().fire();
}

bool proxy_grabber::still_available(std::uint32_t position)
{
    auto_locker lock(&lock_);
    return target_ != nullptr && target_->still_available(position);
}

bool proxy_grabber::range_ready(std::uint32_t position, std::int32_t lines)
{
    auto_locker lock(&lock_);
    return target_ != nullptr && target_->range_ready(position, lines);
}

VTracker* proxy_grabber::tracker()
{
    auto_locker lock(&lock_);
    // The lock covers only fetching the pointer; what the caller does with the tracker happens
    // outside it.
    return target_ != nullptr ? target_->tracker() : nullptr;
}

void proxy_grabber::set_ppi(std::uint32_t ppi)
{
    auto_locker lock(&lock_);
    if (target_ != nullptr) {
        target_->set_ppi(ppi);
    }
}
