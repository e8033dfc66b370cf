/*
 * Builds one language's text tables by starting from a copy of the built-in English and
 * overwriting entries with texts found in JSON files. load() reads the language's own file and the
 * en-us file, then walks the built-in keys, so a key that exists only in a file is ignored. For
 * each key the own text comes first, then the en-us text, and otherwise the built-in text stays.
 * The lookups afterwards only search the finished maps.
 */
#include "station/ui/language/language_catalogue.h"

#include <fstream>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "station/ui/language/builtin_english.h"
#include "station/ui/language/placeholders.h"

namespace {

using json = nlohmann::json;

// File and device names must not change with the language.
bool must_match_english(std::uint32_t id)
{
    return id == 122 || id == 126;
}

std::optional<json> read_catalogue(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw. A
    // valid document whose root is not an object, such as [], is refused as well, because entry()
    // searches it by section name.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

// The text at doc[section][key] (and [inner]), when it is a string.
std::optional<std::string> entry(const std::optional<json>& doc, const char* section,
                                 const std::string& key, const std::string& inner = {})
{
    if (!doc)
        return std::nullopt;
    const auto s = doc->find(section);
    if (s == doc->end() || !s->is_object())
        return std::nullopt;
    auto e = s->find(key);
    if (e == s->end())
        return std::nullopt;
    // An empty inner means that the text lies directly under key, as for the numbered strings;
    // menus and dialogs keep it one object deeper.
    if (!inner.empty()) {
        if (!e->is_object())
            return std::nullopt;
        const auto i = e->find(inner);
        if (i == e->end() || !i->is_string())
            return std::nullopt;
        return i->get<std::string>();
    }
    if (!e->is_string())
        return std::nullopt;
    return e->get<std::string>();
}

} // namespace

language_catalogue::language_catalogue()
    : strings_(builtin_english::strings()), menus_(builtin_english::menus()),
      dialogs_(builtin_english::dialogs())
{
}

std::string language_catalogue::file_name(std::string_view tag)
{
    return "Kelvane-" + std::string(tag) + ".json";
}

std::filesystem::path language_catalogue::program_folder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // On an error the folder is empty, and paths that load() builds from it are then relative to
    // the current directory.
    return ec ? std::filesystem::path() : exe.parent_path();
}

language_catalogue language_catalogue::load(const std::filesystem::path& folder,
                                            std::string_view tag)
{
    language_catalogue catalogue;
    const std::string own_name = file_name(tag);
    const auto own = read_catalogue(folder / own_name);
    const auto english = read_catalogue(folder / file_name("en-us"));
    catalogue.loaded_ = own.has_value();
    // An unreadable file is reported once here. The reports per entry below are made only when own
    // holds a document, so that the list does not repeat this for every key.
    if (!own)
        catalogue.problems_.push_back(own_name + ": cannot be read, English is used");

    for (auto& [id, text] : catalogue.strings_) {
        const std::string key = std::to_string(id);
        // At this point text still holds the built-in English, which is what ids 122 and 126 are
        // compared with, so the check must run before text is overwritten.
        auto usable = [&](const std::optional<std::string>& t) {
            return t && placeholders::fits(id, *t) && (!must_match_english(id) || *t == text);
        };
        if (const auto t = entry(own, "strings", key); usable(t)) {
            text = *t;
            continue;
        }
        if (own)
            catalogue.problems_.push_back(own_name + ": string " + key + " falls back to English");
        // The en-us text passes the same check, so a bad one leaves the built-in text in place.
        if (const auto t = entry(english, "strings", key); usable(t))
            text = *t;
    }
    // Menu texts carry no placeholder check: whatever JSON string is found is taken. The key {132,
    // 32772} is looked up as "menus", "132", "32772".
    for (auto& [key, text] : catalogue.menus_) {
        const auto t = entry(own, "menus", std::to_string(key.first), std::to_string(key.second));
        const auto e =
            entry(english, "menus", std::to_string(key.first), std::to_string(key.second));
        if (t)
            text = *t;
        else if (e)
            text = *e;
        if (own && !t)
            catalogue.problems_.push_back(own_name + ": menu " + std::to_string(key.first) + "/" +
                                          std::to_string(key.second) + " falls back to English");
    }
    for (auto& [key, text] : catalogue.dialogs_) {
        const auto t = entry(own, "dialogs", std::to_string(key.first), key.second);
        const auto e = entry(english, "dialogs", std::to_string(key.first), key.second);
        if (t)
            text = *t;
        else if (e)
            text = *e;
        if (own && !t)
            catalogue.problems_.push_back(own_name + ": dialog " + std::to_string(key.first) + "/" +
                                          key.second + " falls back to English");
    }
    return catalogue;
}

std::string language_catalogue::text(std::uint32_t id) const
{
    const auto found = strings_.find(id);
    return found == strings_.end() ? std::string() : found->second;
}

std::string language_catalogue::menu_text(std::uint32_t menu, std::uint32_t command) const
{
    const auto found = menus_.find({menu, command});
    return found == menus_.end() ? std::string() : found->second;
}

std::string language_catalogue::dialog_text(std::uint32_t dialog, std::string_view control) const
{
    // The map's key holds a std::string, so the view is copied for the search.
    const auto found = dialogs_.find({dialog, std::string(control)});
    return found == dialogs_.end() ? std::string() : found->second;
}
