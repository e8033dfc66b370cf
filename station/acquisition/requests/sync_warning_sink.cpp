/*
 * Sends a warning to the installed sink or, without one, to standard error.
 */
#include "station/acquisition/requests/sync_warning_sink.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<sync_warning_sink*> installed_sink{nullptr};

} // namespace

void sync_warning_sink::install(sync_warning_sink* sink)
{
    installed_sink.store(sink, std::memory_order_release);
}

void sync_warning_sink::show(const std::string& text, const std::string& caption)
{
    // Loaded once, so the null test and the call use the same pointer.
    if (sync_warning_sink* sink = installed_sink.load(std::memory_order_acquire)) {
        sink->show_warning(text, caption);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
