// Where debug_print and the level log send their debugger-output lines: standard error unless
// a test installs a capturing sink. Any thread; a sink must be thread-safe.
#pragma once

#include <string_view>

class debug_sink
{
  public:
    virtual ~debug_sink() = default;
    // One finished line, exactly as it would reach the debugger output.
    virtual void write(std::string_view text) = 0;

    // Makes sink the target (null: standard error again) and gives the previous one. The
    // caller keeps ownership and uninstalls the sink before destroying it.
    static debug_sink* install(debug_sink* sink);
    // Sends text to the installed sink, or to standard error in one write.
    static void emit(std::string_view text);
};
