/*
 * Holds one process-wide sink pointer in an atomic, which reports read without a lock.
 */
#include "station/core/texts/message_sink.h"

#include <atomic>
#include <cstdio>

namespace {

constinit std::atomic<message_sink*> installed{nullptr};

} // namespace

void message_sink::install(message_sink* sink)
{
    installed.store(sink);
}

void message_sink::report(kind k, const std::string& text, const std::string& caption)
{
    // Loaded once, so a concurrent removal cannot null the tested pointer.
    if (message_sink* sink = installed.load())
        sink->show(k, text, caption);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
