/*
 * Passes an error message to the one sink installed for the process, or prints it when there is
 * none.
 */
#include "station/acquisition/serial/serial_message_sink.h"

#include <atomic>
#include <cstdio>

namespace {

constinit std::atomic<serial_message_sink*> installed{nullptr};

} // namespace

void serial_message_sink::install(serial_message_sink* sink)
{
    installed.store(sink);
}

void serial_message_sink::report(const std::string& text, const std::string& caption)
{
    // Loaded once, so the test and the call use the same pointer.
    if (serial_message_sink* sink = installed.load())
        sink->show_error(text, caption);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
