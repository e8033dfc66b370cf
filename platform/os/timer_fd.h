// A one-shot timer on timerfd (CLOCK_MONOTONIC): readable from its expiry until it is
// disarmed or armed again. Any thread.
#pragma once

#include <cstdint>

#include "platform/os/unique_fd.h"
#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API timer_fd
{
  public:
    // A new disarmed timer; invalid (fd -1) when the kernel refuses one.
    static timer_fd create();

    timer_fd() = default;
    timer_fd(timer_fd&&) noexcept = default;
    timer_fd& operator=(timer_fd&&) noexcept = default;

    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }

    // Expires once, ns nanoseconds from now; 0 becomes 1 ns, since 0 would disarm.
    // Re-arming restarts the delay and drops an earlier expiry.
    bool arm_once(std::uint64_t ns) const;
    // Stops the timer and drops an expiry already reached.
    bool disarm() const;

  private:
    explicit timer_fd(int fd) : fd_(fd) {}

    unique_fd fd_;
};

} // namespace os
