// Formatted text to the system's debugger output (standard error, or the sink a test
// installed, see debug_sink.h). No state, any thread.
#pragma once

// printf-style; the finished text is cut after 511 wide characters (UTF-16 units), never
// inside a character. Nothing is appended: callers end their lines with "\n".
void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
