#include "station/ui/app/startup_texts.h"

#include "station/ui/language/builtin_english.h"
#include "station/ui/look/dialog_texts.h"

QString startup_text(std::uint32_t id)
{
    // Not the catalogue in use: the language has not been chosen yet, and the one remembered
    // from the last run is loaded only by the selector.
    if (auto english = dialog_texts::load_catalogue("Kelvane-en-us.json")) {
        const std::string text = english->source.text(id);
        if (!text.empty())
            return QString::fromStdString(text);
    }
    const auto& builtin = builtin_english::strings();
    const auto it = builtin.find(id);
    return it != builtin.end() ? QString::fromStdString(it->second) : QString();
}
