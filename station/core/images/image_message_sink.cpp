/*
 * Keeps the installed sink in one atomic pointer, so installing and reporting may happen on
 * different threads.
 */
#include "station/core/images/image_message_sink.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<image_message_sink*> installed{nullptr};

} // namespace

void image_message_sink::install(image_message_sink* sink)
{
    installed.store(sink);
}

void image_message_sink::storage_failed()
{
    // Loaded once, so the null test and the call use the same pointer.
    if (image_message_sink* sink = installed.load())
        sink->show_error(storage_failed_text, storage_failed_caption);
    else
        std::fputs("image buffers: pixel storage could not be obtained\n", stderr);
}
