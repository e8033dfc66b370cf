/*
 * Routes text lookups through one atomic pointer to the installed source; formatting expands what
 * the lookup returns.
 */
#include "station/core/texts/string_source.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constinit std::atomic<const string_source*> installed{nullptr};

} // namespace

const string_source* string_source::install(const string_source* source)
{
    return installed.exchange(source);
}

std::string string_source::get(std::uint32_t id)
{
    const string_source* source = installed.load();
    return source ? source->text(id) : std::string();
}

std::string string_source::format(std::uint32_t id, ...)
{
    const std::string pattern = get(id);
    if (pattern.empty())
        return {};
    va_list args;
    va_start(args, id);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures, and it uses up its argument list, hence the copy. "Test_%d" with 42
    // needs 7, so the buffer gets 8 for the terminator. A negative result, an error, leaves the
    // text empty.
    const int needed = std::vsnprintf(nullptr, 0, pattern.c_str(), copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern.c_str(), args);
        out.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
    return out;
}
