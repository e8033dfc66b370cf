/*
 * Serves the dialogs' texts from one shared catalogue handle guarded by a mutex. A choice installs
 * the catalogue as the station's string source and then replaces the handle. A read copies the
 * handle under the lock and looks the text up after releasing it; with no handle it goes to a
 * default-constructed catalogue.
 */
#include "station/ui/look/dialog_texts.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "station/core/texts/string_source.h"
#include "station/ui/language/language_catalogue.h"

namespace {

struct state
{
    std::mutex lock;
    dialog_texts::catalogue_handle current; // guarded by lock
};

state& shared()
{
    static state s;
    return s;
}

const language_catalogue& builtin()
{
    static const language_catalogue english;
    return english;
}

// The catalogue in use; the handle keeps it alive while the caller reads.
std::pair<dialog_texts::catalogue_handle, const language_catalogue*> in_use()
{
    dialog_texts::catalogue_handle handle = dialog_texts::current();
    return {handle, handle ? &handle->source.catalogue() : &builtin()};
}

} // namespace

dialog_texts::catalogue_handle dialog_texts::load_catalogue(const std::string& file_name)
{
    constexpr std::string_view prefix = "Kelvane-";
    constexpr std::string_view suffix = ".json";
    std::string_view name = file_name;
    // The <= also refuses an empty tag: "Kelvane-.json" has 13 characters, exactly 8 + 5. It keeps
    // the subtraction below from wrapping as well.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return nullptr;
    // "Kelvane-de-de.json" has 18 characters, so 18 - 8 - 5 = 5 are taken from offset 8: "de-de".
    std::string_view tag = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::make_shared<const catalogue>(
        catalogue{file_name, catalogue_string_source(language_catalogue::load(
                                 language_catalogue::program_folder(), tag))});
}

void dialog_texts::use_catalogue(catalogue_handle handle)
{
    // The mutex is not recursive, so current() must not be called while this guard is held.
    std::lock_guard guard(shared().lock);
    // The new source is installed before the old one can go.
    string_source::install(handle ? &handle->source : nullptr);
    // string_source was given only a pointer into the catalogue; the handle stored here keeps its
    // target alive until the next choice.
    shared().current = std::move(handle);
}

dialog_texts::catalogue_handle dialog_texts::current()
{
    std::lock_guard guard(shared().lock);
    return shared().current;
}

QString dialog_texts::string(std::uint32_t id)
{
    auto [handle, texts] = in_use();
    return QString::fromStdString(texts->text(id));
}

QString dialog_texts::format(std::uint32_t id, const std::vector<text_arg>& args)
{
    return format_text(string(id), args);
}

QString dialog_texts::title(int dialog)
{
    auto [handle, texts] = in_use();
    return QString::fromStdString(texts->dialog_text(static_cast<std::uint32_t>(dialog), "title"));
}

QString dialog_texts::control(int dialog, int control)
{
    auto [handle, texts] = in_use();
    // Controls are keyed by their decimal number, 1092 as "1092", beside the dialog's "title".
    return QString::fromStdString(
        texts->dialog_text(static_cast<std::uint32_t>(dialog), std::to_string(control)));
}
