/*
 * Prints one prefixed line per call to stderr; log_errno adds the error's text and number.
 */
#include "platform/os/os_log.h"

#include <cstdio>
#include <cstring>

namespace os {

void log_errno(const char* operation, int err)
{
    std::fprintf(stderr, "os: %s failed: %s (%d)\n", operation, std::strerror(err), err);
}

void log_line(const char* text)
{
    std::fprintf(stderr, "os: %s\n", text);
}

} // namespace os
