/*
 * Holds the stop descriptor per thread and polls it with a zero time-out, so requested neither
 * blocks nor consumes the event.
 */
#include "platform/os/thread_stop.h"

#include <poll.h>

namespace os {

namespace {

thread_local int current_stop_fd = -1;

} // namespace

int thread_stop::current_fd()
{
    return current_stop_fd;
}

bool thread_stop::requested()
{
    if (current_stop_fd < 0)
        return false;
    pollfd p{current_stop_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

void thread_stop::bind(int fd)
{
    current_stop_fd = fd;
}

} // namespace os
