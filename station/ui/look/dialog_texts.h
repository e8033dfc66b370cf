// The operator texts of the dialogs: numbered strings, dialog titles and control captions of
// the language catalogue in use, and the choice of that catalogue, which also becomes the
// string source of the whole station. GUI thread for the choice; reads from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "station/ui/language/catalogue_string_source.h"
#include "station/ui/look/text_format.h"

class dialog_texts
{
  public:
    struct catalogue
    {
        std::string file_name; // "Kelvane-de-de.json"
        catalogue_string_source source;
    };
    using catalogue_handle = std::shared_ptr<const catalogue>;

    // Loads "Kelvane-<tag>.json" beside the program; entries it lacks, or a file that cannot
    // be read, fall back to English. Null for a name of another form.
    static catalogue_handle load_catalogue(const std::string& file_name);
    // Makes the catalogue the source of every later text; null leaves the built-in English.
    static void use_catalogue(catalogue_handle handle);
    static catalogue_handle current();

    static QString string(std::uint32_t id);
    static QString format(std::uint32_t id, const std::vector<text_arg>& args);
    static QString title(int dialog);
    static QString control(int dialog, int control);
};
