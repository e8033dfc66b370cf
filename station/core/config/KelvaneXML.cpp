/*
 * Turns element texts into numbers and flags for the getters, each of which starts again at the
 * current section's beginning, so they can be called in any order.
 */
#include "station/core/config/KelvaneXML.h"

namespace {

// The flag getters look at the first character of at most this much text.
constexpr std::size_t flag_text = 128;

} // namespace

KelvaneXML::KelvaneXML(const char* path, const char* root) : XMLHelper(root)
{
    load(path);
}

int KelvaneXML::find_first(const char* section)
{
    rewind();
    return find_section(section);
}

std::int32_t KelvaneXML::number(const char* name, std::int32_t fallback)
{
    enter_section();
    std::int32_t value = fallback;
    // Leaves value alone when the element is missing or is no 32-bit number, so the fallback
    // survives.
    get_long(name, value);
    return value;
}

bool KelvaneXML::flag(const char* name)
{
    enter_section();
    char text[flag_text] = {};
    get_string(name, text, sizeof text);
    // A missing element leaves the zeroed text empty, which reads as false here but as true in
    // standard().
    return text[0] != 0 && text[0] != 'F' && text[0] != 'f';
}

bool KelvaneXML::standard()
{
    enter_section();
    char text[flag_text] = {};
    get_string("Standard", text, sizeof text);
    return text[0] == 0 || text[0] == 'T' || text[0] == 't';
}

double KelvaneXML::exposure_time()
{
    enter_section();
    double value = 0.0;
    get_double("ExposureTime", value);
    return value;
}
