/*
 * A count under a mutex, paired with a condition variable so that threads can sleep until it
 * moves.
 */
#include "station/acquisition/grabbers/change_signal.h"

void change_signal::fire()
{
    {
        std::lock_guard lock(lock_);
        ++count_;
    }
    changed_.notify_all();
}

std::uint64_t change_signal::count() const
{
    std::lock_guard lock(lock_);
    return count_;
}

void change_signal::wait_past(std::uint64_t seen) const
{
    std::unique_lock lock(lock_);
    // Tests for inequality, so an already outdated count returns at once and a spurious wake-up
    // sleeps again.
    changed_.wait(lock, [&] { return count_ != seen; });
}
