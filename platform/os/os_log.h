// Reports a failed system call of this layer on standard error, which stands in for the
// debugger output. Any thread.
#pragma once

namespace os {

// err is the positive errno saved right after the failing call.
void log_errno(const char* operation, int err);
// A plain diagnostic line with the layer's prefix.
void log_line(const char* text);

} // namespace os
