/*
 * Reduces a printf format to a string of type letters and compares it with the letters required
 * for an id. fits() joins the steps: signature() parses the text, expected() gives the required
 * letters, and the file-name text is also formatted once and its result examined. The signature
 * must be compared first, because plain_file_name() hands the text to snprintf with a single
 * unsigned argument.
 */
#include "station/ui/language/placeholders.h"

#include <cstdio>
#include <map>

namespace placeholders {

namespace {

constexpr std::uint32_t file_name_id = 126;

std::optional<char> conversion_class(char c)
{
    switch (c) {
    case 'd':
    case 'i':
        return 'd';
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return 'u';
    case 'c':
        return 'c';
    case 's':
        return 's';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return 'g';
    default:
        return std::nullopt;
    }
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A field width or precision that a text may carry: a translated text has no use for more, and
// a width of millions makes each formatting take seconds and gigabytes.
constexpr std::size_t max_field = 64;

// Reads the digits at i, if any; false when their number exceeds max_field.
bool bounded_number(std::string_view format, std::size_t& i)
{
    std::size_t value = 0;
    for (; i < format.size() && is_digit(format[i]); ++i) {
        value = value * 10 + static_cast<std::size_t>(format[i] - '0');
        // Leaving at the first value above the limit keeps the number from overflowing, however
        // many digits follow: "99999" stops at 99.
        if (value > max_field)
            return false;
    }
    return true;
}

// The formatted name must stay one plain component of a folder.
bool plain_file_name(std::string_view format)
{
    char name[256];
    // The largest 32-bit value gives the longest number, ten digits with %u. snprintf returns the
    // full length even when it cuts the output, and the limit of 100 lies well below the buffer
    // size, so an accepted name is complete.
    const int n = std::snprintf(name, sizeof name, std::string(format).c_str(), 4294967295u);
    if (n <= 0 || n >= 100)
        return false;
    const std::string_view text(name, static_cast<std::size_t>(n));
    if (text == "." || text == "..")
        return false;
    for (char c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

std::optional<std::string> signature(std::string_view format)
{
    std::string sig;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i >= format.size())
            return std::nullopt;
        if (format[i] == '%')
            continue;
        // Flags, width, precision and conversion are consumed in this order: "%-08.3f" has the
        // flags "-0", width 8 and precision 3, and adds g. A "*", "$" or length modifier is not
        // consumed, so it reaches conversion_class() and is refused there.
        while (i < format.size() &&
               std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        if (!bounded_number(format, i))
            return std::nullopt;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!bounded_number(format, i))
                return std::nullopt;
        }
        if (i >= format.size())
            return std::nullopt;
        const auto kind = conversion_class(format[i]);
        if (!kind)
            return std::nullopt;
        sig += *kind;
    }
    return sig;
}

std::string expected(std::uint32_t id)
{
    static const std::map<std::uint32_t, std::string> table{
        {102, "cddd"}, {104, "uuuu"}, {113, "d"}, {122, "d"}, {123, "s"},
        {124, "d"},    {125, "g"},    {126, "u"}, {133, "d"},
    };
    const auto found = table.find(id);
    // An id outside the table must have an empty signature, so "Ready %d" for id 119 gives "d" and
    // does not fit.
    return found == table.end() ? std::string() : found->second;
}

bool fits(std::uint32_t id, std::string_view text)
{
    const auto sig = signature(text);
    if (!sig || *sig != expected(id))
        return false;
    return id != file_name_id || plain_file_name(text);
}

} // namespace placeholders
