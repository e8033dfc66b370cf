/*
 * Wraps a kernel timer; arm_once and disarm both go through set_time and differ only in the delay,
 * where zero stops the timer.
 */
#include "platform/os/timer_fd.h"

#include <cerrno>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/os/os_log.h"

namespace os {

namespace {

bool set_time(int fd, std::uint64_t ns)
{
    // it_interval stays zero, so the timer does not repeat. 2'500'000'000 ns splits into 2 s and
    // 500'000'000 ns, as the kernel refuses a tv_nsec of a whole second.
    itimerspec value{};
    value.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000u);
    value.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000u);
    if (::timerfd_settime(fd, 0, &value, nullptr) < 0) {
        log_errno("timerfd_settime", errno);
        return false;
    }
    return true;
}

} // namespace

timer_fd timer_fd::create()
{
    int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0)
        log_errno("timerfd_create", errno);
    return timer_fd(fd);
}

bool timer_fd::arm_once(std::uint64_t ns) const
{
    if (!valid())
        return false;
    return set_time(fd(), ns == 0 ? 1 : ns);
}

bool timer_fd::disarm() const
{
    if (!valid())
        return false;
    // Setting a new time resets the expiry count, so the descriptor stops being readable.
    return set_time(fd(), 0);
}

} // namespace os
