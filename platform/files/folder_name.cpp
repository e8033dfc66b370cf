#include "platform/files/folder_name.h"

#include <algorithm>
#include <vector>

#include "platform/files/utf16.h"

namespace files {

namespace {

constexpr char16_t replacement = 0xFFFD;

bool is_unsafe(char16_t c)
{
    return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\';
}

bool is_high_surrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One character of the cleaned name: one unit, or both units of a surrogate pair.
struct character
{
    char16_t first;
    char16_t second; // 0 unless a pair
    bool kept;       // came from the name, not a replacement of an unsafe unit

    std::size_t units() const { return second ? 2 : 1; }
    std::size_t bytes() const { return second ? 4 : first < 0x80 ? 1 : first < 0x800 ? 2 : 3; }
    bool counts_as_name() const { return kept && first != u'.'; }
};

std::vector<character> characters_of(std::u16string_view name)
{
    std::vector<character> out;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char16_t c = name[at];
        if (is_high_surrogate(c) && at + 1 < name.size() && is_low_surrogate(name[at + 1])) {
            out.push_back({c, name[++at], true});
        } else if (is_high_surrogate(c) && at + 1 == name.size()) {
            break;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            out.push_back({replacement, 0, true});
        } else if (is_unsafe(c)) {
            out.push_back({u'_', 0, false});
        } else {
            out.push_back({c, 0, true});
        }
    }
    return out;
}

// The longest head of the characters within both limits.
std::size_t head_within(const std::vector<character>& chars, std::size_t max_units,
                        std::size_t max_bytes)
{
    std::size_t units = 0;
    std::size_t bytes = 0;
    std::size_t count = 0;
    for (const character& c : chars) {
        units += c.units();
        bytes += c.bytes();
        if (units > max_units || bytes > max_bytes)
            break;
        ++count;
    }
    return count;
}

std::size_t less_or_zero(std::size_t limit, std::size_t taken)
{
    return limit > taken ? limit - taken : 0;
}

} // namespace

std::string clean_folder_name(std::u16string_view name, std::size_t max_units, std::uint32_t number)
{
    // The number is plain ASCII: as many units as bytes.
    const std::size_t number_units = numbered_name("", number).size();
    const std::size_t units = less_or_zero(max_units, number_units);
    const std::size_t bytes = less_or_zero(max_name_bytes, number_units);
    const std::vector<character> chars = characters_of(name);
    const auto head = chars.begin() + static_cast<std::ptrdiff_t>(head_within(chars, units, bytes));
    // Tested after the cut: a cut can leave only dots.
    if (std::none_of(chars.begin(), head, [](const character& c) { return c.counts_as_name(); }))
        return numbered_name(std::string_view("default").substr(0, units), number);
    std::u16string out;
    for (auto c = chars.begin(); c != head; ++c) {
        out += c->first;
        if (c->second)
            out += c->second;
    }
    return numbered_name(to_utf8(out), number);
}

std::string numbered_name(std::string_view stem, std::uint32_t number)
{
    std::string out(stem);
    if (number > 1) {
        out += '_';
        out += std::to_string(number);
    }
    return out;
}

} // namespace files
