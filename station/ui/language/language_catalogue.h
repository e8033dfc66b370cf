// One language's operator texts: numbered strings, menu texts and dialog texts, read from the
// JSON catalogue "Kelvane-<tag>.json" beside the program. Every entry is checked at load; a
// missing or bad one (wrong placeholders, a file-name string that would not give a plain
// name) falls back to English entry by entry, so every id always has a usable text. Read-only
// after load, any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class language_catalogue
{
  public:
    // The catalogues' tags in the selector's row order.
    static constexpr const char* tags[] = {"en-us", "de-de", "es-es", "pt-br", "zh-cn"};

    // Built-in English only: the texts of boxes shown before any catalogue is loaded.
    language_catalogue();

    // "Kelvane-<tag>.json" in folder, over "Kelvane-en-us.json" in folder, over the built-in
    // English texts.
    static language_catalogue load(const std::filesystem::path& folder, std::string_view tag);
    // The folder of the running program, where the catalogues are installed.
    static std::filesystem::path program_folder();
    static std::string file_name(std::string_view tag);

    // The text of every id the program uses; empty for an id it does not know.
    std::string text(std::uint32_t id) const;
    std::string menu_text(std::uint32_t menu, std::uint32_t command) const;
    // control: a control id as text, or "title" for the caption.
    std::string dialog_text(std::uint32_t dialog, std::string_view control) const;

    // The language's own file was read and parsed.
    bool loaded() const { return loaded_; }
    // One line per entry that fell back to English, for the session log.
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    std::map<std::uint32_t, std::string> strings_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> menus_;
    std::map<std::pair<std::uint32_t, std::string>, std::string> dialogs_;
    bool loaded_ = false;
    std::vector<std::string> problems_;
};
