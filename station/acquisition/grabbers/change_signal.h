// A count of the changes to what a grabber holds, on which a thread can sleep until the next
// one. The camera chain's proxy fires it after every frame it stores and every position it
// polls; the request server fires it too when its deferred queue grows or it stops, so that
// one wait of its request-serve thread covers all three. Any thread.
//
// A waiter notes the count before it looks at the grabber and then waits for the count to
// move on from the one it noted: a change between its look and its wait is never missed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class change_signal
{
  public:
    change_signal() = default;
    change_signal(const change_signal&) = delete;
    change_signal& operator=(const change_signal&) = delete;

    // Counts one change and wakes every waiter.
    void fire();
    // Changes counted so far.
    std::uint64_t count() const;
    // Returns once the count is no longer seen.
    void wait_past(std::uint64_t seen) const;

  private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_; // with lock_
    std::uint64_t count_ = 0;                 // guarded by lock_
};
