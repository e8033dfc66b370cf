/*
 * Asks the kernel once per thread and keeps the answer thread-local.
 */
#include "platform/os/this_thread.h"

#include <unistd.h>

namespace os {

std::uint32_t this_thread::id()
{
    thread_local const std::uint32_t cached = static_cast<std::uint32_t>(::gettid());
    return cached;
}

} // namespace os
