#include "platform/os/sleep.h"

#include <cerrno>
#include <ctime>

#include <sched.h>

#include "platform/os/thread_stop.h"
#include "platform/os/wait_any.h"

namespace os {

void sleep_ms(std::uint32_t ms)
{
    if (ms == 0) {
        ::sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (::nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
}

bool sleep_unless_stopped(std::uint32_t ms)
{
    int stop_fd = thread_stop::current_fd();
    if (stop_fd < 0) {
        sleep_ms(ms);
        return true;
    }
    // Waiting on the stop event itself: wait_any reports the stop as a failure.
    return wait_any(&stop_fd, 1, ms) == wait_timeout;
}

} // namespace os
