// A gate that one thread closes and opens and that other threads wait on until it opens.
// close and open come from the owner thread; waits, purge and the queries from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "runtime/tholm_export.h"

class THOLM64_API valve
{
  public:
    valve() = default;
    ~valve();

    valve(const valve&) = delete;
    valve& operator=(const valve&) = delete;

    // Closes the valve to every thread but the caller.
    void close();
    // Opens the valve and releases every waiter with true.
    void open();
    // Wakes every current waiter without opening; they return false while the valve is closed.
    void purge();

    // True when another thread closed the valve.
    bool closed() const;
    // The owner's thread id, 0 while open.
    unsigned long id() const;
    // The number of threads inside wait_4_open.
    long count() const;

    // Waits up to ms milliseconds (0xFFFFFFFF for ever) while the valve is closed to the
    // caller; true when the valve is open on return or an open released the wait (also when
    // the owner closed again at once). The owner gets false without waiting.
    bool wait_4_open(unsigned long ms) const;

  private:
    bool wait_for_open_or_purge(std::unique_lock<std::mutex>& lock, std::uint32_t ms) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_; // open or purge
    std::uint32_t owner_ = 0;                 // guarded by mutex_
    mutable long waiters_ = 0;                // guarded by mutex_
    std::uint64_t opens_ = 0;                 // guarded by mutex_
    std::uint64_t purges_ = 0;                // guarded by mutex_
};
