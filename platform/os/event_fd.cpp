/*
 * Keeps the event's state in a kernel eventfd counter, so a fire or clear through one descriptor
 * shows in its duplicates. On an invalid event, fire and clear do nothing and signalled is false.
 */
#include "platform/os/event_fd.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/os/os_log.h"

namespace os {

event_fd event_fd::create()
{
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        log_errno("eventfd", errno);
    return event_fd(fd);
}

event_fd event_fd::duplicate(int fd)
{
    if (fd < 0)
        return event_fd();
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        log_errno("fcntl(F_DUPFD_CLOEXEC)", errno);
    return event_fd(copy);
}

void event_fd::fire() const
{
    if (!valid())
        return;
    std::uint64_t one = 1;
    // A full counter (EAGAIN) is still signalled, which is all a fire has to achieve.
    while (::write(fd(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void event_fd::clear() const
{
    if (!valid())
        return;
    std::uint64_t count;
    // One read takes the whole count back to zero, so two fires need one clear; at zero it fails
    // with EAGAIN instead of blocking.
    while (::read(fd(), &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool event_fd::signalled() const
{
    if (!valid())
        return false;
    pollfd p{fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

} // namespace os
