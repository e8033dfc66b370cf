/*
 * Sends finished text to one process-wide atomic sink pointer or, while that is null, to standard
 * error.
 */
#include "station/core/log/debug_sink.h"

#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace {

constinit std::atomic<debug_sink*> installed{nullptr};

} // namespace

debug_sink* debug_sink::install(debug_sink* sink)
{
    return installed.exchange(sink);
}

void debug_sink::emit(std::string_view text)
{
    if (debug_sink* sink = installed.load()) {
        sink->write(text);
        return;
    }
    // One write per line keeps lines of different threads apart.
    std::size_t done = 0;
    // write may accept only part of the text, so done advances until all is out; an interrupted
    // call is retried, any other failure drops the rest.
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}
