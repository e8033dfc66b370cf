#include "platform/files/folder_name.h"

#include "platform/files/utf16.h"

namespace files {

namespace {

bool is_unsafe(char16_t c)
{
    return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\';
}

bool is_high_surrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

std::string clean_folder_name(std::u16string_view name, std::size_t max_units)
{
    std::u16string out;
    bool any_safe = false;
    bool any_not_dot = false;
    for (char16_t c : name) {
        if (out.size() >= max_units)
            break;
        if (is_unsafe(c)) {
            out += u'_';
            continue;
        }
        any_safe = true;
        any_not_dot = any_not_dot || c != u'.';
        out += c;
    }
    if (!out.empty() && is_high_surrogate(out.back()))
        out.pop_back();
    if (out.empty() || !any_safe || !any_not_dot)
        return "default";
    return to_utf8(out);
}

} // namespace files
