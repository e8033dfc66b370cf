/*
 * Formats printf-style text into a buffer of exactly the needed size, limits it to 511 UTF-16
 * units and passes it on in one debug_sink::emit call.
 */
#include "station/core/log/debug_print.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/utf16.h"
#include "station/core/log/debug_sink.h"

namespace {

// The debugger-output buffer holds 512 wide characters with the terminator.
constexpr std::size_t max_units = 511;

std::string cut_to_units(const std::string& text)
{
    std::u16string wide = files::to_utf16(text);
    if (wide.size() <= max_units)
        return text;
    wide.resize(max_units);
    // A high surrogate at the end has lost its partner. 510 letters and one emoji make 512 units;
    // the cut leaves 511, and dropping the lone half leaves 510.
    if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
        wide.pop_back();
    return files::to_utf8(wide);
}

} // namespace

void debug_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so the formatting pass needs another.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    debug_sink::emit(cut_to_units(std::string(buffer.data(), static_cast<std::size_t>(needed))));
}
