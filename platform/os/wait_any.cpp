/*
 * Polls the caller's descriptors plus, as an extra last entry, the calling thread's stop event
 * when one is bound. Each return of poll is judged in a fixed order: interruption, failure, stop
 * request, time-out, then the lowest ready index. The deadline is set once before the loop, so a
 * retry gets only the time left.
 */
#include "platform/os/wait_any.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>

#include <poll.h>

#include "platform/os/os_log.h"
#include "platform/os/thread_stop.h"

namespace os {

namespace {

using steady = std::chrono::steady_clock;

// The poll time-out for the next try: -1 for ever, else what is left of the deadline.
int poll_timeout(bool forever, steady::time_point deadline)
{
    if (forever)
        return -1;
    // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on zero time-outs.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    if (left <= 0)
        return 0;
    // ms can exceed INT_MAX; after a clamped poll runs out, wait_any sees the deadline still ahead
    // and polls again.
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool polled_ok(const pollfd& p)
{
    return !(p.revents & (POLLNVAL | POLLERR));
}

long lowest_ready(const pollfd* fds, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!polled_ok(fds[i]))
            return wait_failed;
        if (fds[i].revents & POLLIN)
            return static_cast<long>(i);
    }
    return wait_timeout;
}

} // namespace

long wait_any(const int* fds, std::size_t count, std::uint32_t ms)
{
    if (count == 0 || count > max_wait_objects)
        return wait_failed;
    std::array<pollfd, max_wait_objects + 1> set{};
    for (std::size_t i = 0; i < count; ++i) {
        if (fds[i] < 0)
            return wait_failed;
        set[i] = pollfd{fds[i], POLLIN, 0};
    }
    std::size_t polled = count;
    int stop_fd = thread_stop::current_fd();
    if (stop_fd >= 0)
        set[polled++] = pollfd{stop_fd, POLLIN, 0};

    bool forever = ms == wait_forever;
    auto deadline = steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int n = ::poll(set.data(), polled, poll_timeout(forever, deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            log_errno("poll", errno);
            return wait_failed;
        }
        // Tested before the caller's descriptors, so a stop request wins even when one of them is
        // ready.
        if (polled > count && (set[count].revents & POLLIN))
            return wait_failed;
        if (n == 0) {
            if (forever || steady::now() < deadline)
                continue;
            return wait_timeout;
        }
        return lowest_ready(set.data(), count);
    }
}

} // namespace os
