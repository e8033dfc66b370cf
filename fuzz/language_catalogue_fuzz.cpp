// The language catalogues fed any file as one language's catalogue: loaded over the built-in
// English texts, every entry looked up, and every format among the numbered strings formatted
// with the arguments the station passes, as the station formats them. An entry that the load
// check lets through must fit its id, keep its widths small, and the file-name string must give a
// plain name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_folder.h"
#include "station/core/texts/string_source.h"
#include "station/ui/language/builtin_english.h"
#include "station/ui/language/catalogue_string_source.h"
#include "station/ui/language/language_catalogue.h"
#include "station/ui/language/placeholders.h"

namespace {

[[noreturn]] void fail(const char* what, std::uint32_t id)
{
    std::fprintf(stderr, "language catalogue: %s (string %u)\n", what, id);
    std::abort();
}

// The numbered strings the station formats, each with arguments of its signature.
std::string format_like_the_station(std::uint32_t id)
{
    switch (id) {
    case 102:
        return string_source::format(id, int('-'), 12, 3, 7);
    case 104:
        return string_source::format(id, 1u, 0u, 4u, 0u);
    case 113:
    case 122:
    case 124:
    case 133:
        return string_source::format(id, -2147483647 - 1);
    case 123:
        return string_source::format(id, "/dev/ttyS0");
    case 125:
        return string_source::format(id, -1.5e300);
    case 126:
        return string_source::format(id, 4294967295u);
    default:
        return string_source::get(id);
    }
}

// The longest text the conversions of the id's signature can give with the station's arguments.
std::size_t longest_conversions(std::uint32_t id)
{
    std::size_t longest = 0;
    for (char c : placeholders::expected(id))
        longest += c == 'g' ? 400 : 64 + 16;
    return longest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = fuzz::scratch_folder();
    fuzz::write_file(folder / language_catalogue::file_name("de-de"), data, size);
    const catalogue_string_source source(language_catalogue::load(folder, "de-de"));
    const language_catalogue& catalogue = source.catalogue();

    const string_source* previous = string_source::install(&source);
    for (const auto& [id, english] : builtin_english::strings()) {
        const std::string text = catalogue.text(id);
        if (!placeholders::fits(id, text))
            fail("an entry that does not fit its id was kept", id);
        if ((id == 122 || id == 126) && text != english)
            fail("a device or file name string differs from English", id);
        const std::string formatted = format_like_the_station(id);
        // Widths and precisions are refused above 64, so no conversion gives more than 64
        // characters or its argument in full (a double: some 310 digits and 64 decimals): a
        // longer text means a width that could as well have asked for gigabytes.
        if (formatted.size() > text.size() + longest_conversions(id))
            fail("a kept format gives a text longer than any allowed width makes", id);
        if (id == 126 && (formatted.empty() || formatted.find('/') != std::string::npos))
            fail("the file-name string does not give a plain name", id);
    }
    string_source::install(previous);

    for (const auto& [key, english] : builtin_english::menus())
        catalogue.menu_text(key.first, key.second);
    for (const auto& [key, english] : builtin_english::dialogs())
        catalogue.dialog_text(key.first, key.second);
    return 0;
}
