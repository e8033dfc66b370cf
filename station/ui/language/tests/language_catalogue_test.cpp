#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/ui/language/builtin_english.h"
#include "station/ui/language/catalogue_string_source.h"
#include "station/ui/language/language_catalogue.h"
#include "station/ui/language/placeholders.h"

namespace {

using json = nlohmann::json;

class LanguageCatalogueInstalledTest : public testing::TestWithParam<const char*>
{
};

// Every installed catalogue must load whole: every id present with its own fitting text,
// nothing falling back.
TEST_P(LanguageCatalogueInstalledTest, LoadsEveryEntry)
{
    const auto catalogue =
        language_catalogue::load(language_catalogue::program_folder(), GetParam());
    EXPECT_TRUE(catalogue.loaded());
    EXPECT_TRUE(catalogue.problems().empty()) << catalogue.problems().front();
    std::ifstream in(language_catalogue::program_folder() /
                     language_catalogue::file_name(GetParam()));
    const json doc = json::parse(in);
    for (const auto& [id, english] : builtin_english::strings()) {
        const std::string own = doc["strings"].value(std::to_string(id), "");
        EXPECT_FALSE(own.empty()) << id;
        EXPECT_TRUE(placeholders::fits(id, own)) << id << ": " << own;
        EXPECT_EQ(catalogue.text(id), own) << id;
        if (id == 122 || id == 126) {
            EXPECT_EQ(own, english) << id;
        }
    }
    for (std::uint32_t command = 32771; command <= 32775; ++command)
        EXPECT_FALSE(catalogue.menu_text(132, command).empty());
    EXPECT_FALSE(catalogue.dialog_text(140, "1106").empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageCatalogueInstalledTest,
                         testing::ValuesIn(language_catalogue::tags), [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

// The English catalogue and the compiled-in English must not drift apart.
TEST(LanguageCatalogueEnglishTest, FileMatchesBuiltInTexts)
{
    const auto file = language_catalogue::load(language_catalogue::program_folder(), "en-us");
    const language_catalogue builtin;
    for (const auto& [id, text] : builtin_english::strings())
        EXPECT_EQ(file.text(id), text) << id;
    for (const auto& [key, text] : builtin_english::menus())
        EXPECT_EQ(file.menu_text(key.first, key.second), text);
    for (const auto& [key, text] : builtin_english::dialogs())
        EXPECT_EQ(file.dialog_text(key.first, key.second), text) << key.first << "/" << key.second;
    EXPECT_EQ(builtin.text(131), builtin_english::strings().at(131));
}

class LanguageCatalogueBrokenTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::filesystem::copy_file(language_catalogue::program_folder() / "Kelvane-en-us.json",
                                   dir_ / "Kelvane-en-us.json");
        std::ifstream in(language_catalogue::program_folder() / "Kelvane-de-de.json");
        german_ = json::parse(in);
    }
    void write_german(const std::string& text) const
    {
        std::ofstream(dir_ / "Kelvane-de-de.json", std::ios::binary) << text;
    }

    scoped_test_folder folder_{"kelvane_language"};
    const std::filesystem::path dir_ = folder_.path();
    json german_;
};

// Each bad entry must fall back to English on its own, leaving the good ones translated.
TEST_F(LanguageCatalogueBrokenTest, FallsBackEntryByEntry)
{
    german_["strings"]["113"] = "Test_%s";        // wrong type
    german_["strings"]["104"] = "Version %lu.%u"; // length modifier, too few
    german_["strings"]["126"] = "../Bild_%u";     // leaves the folder
    german_["strings"]["122"] = "/dev/ttyS%d";    // device names never change
    german_["strings"]["105"] = 7;                // not a text
    german_["strings"].erase("131");              // missing
    german_["menus"]["132"].erase("32772");
    write_german(german_.dump());
    const auto catalogue = language_catalogue::load(dir_, "de-de");
    const auto& english = builtin_english::strings();
    for (std::uint32_t id : {113u, 104u, 126u, 122u, 105u, 131u})
        EXPECT_EQ(catalogue.text(id), english.at(id)) << id;
    EXPECT_EQ(catalogue.text(119), "Bereit");
    EXPECT_EQ(catalogue.menu_text(132, 32772), builtin_english::menus().at({132, 32772}));
    EXPECT_EQ(catalogue.menu_text(132, 32773), "Verkleinern");
    EXPECT_EQ(catalogue.problems().size(), 7u);
}

// A width or precision of millions makes every formatting take seconds and gigabytes: such
// entries must fall back to English, the others stay translated.
TEST_F(LanguageCatalogueBrokenTest, HugeFieldWidthsFallBackToEnglish)
{
    german_["strings"]["113"] = "Test_%2147483000d";
    german_["strings"]["125"] = "%.100000g";
    write_german(german_.dump());
    const auto catalogue = language_catalogue::load(dir_, "de-de");
    const auto& english = builtin_english::strings();
    EXPECT_EQ(catalogue.text(113), english.at(113));
    EXPECT_EQ(catalogue.text(125), english.at(125));
    EXPECT_EQ(catalogue.text(119), "Bereit");
    EXPECT_EQ(catalogue.problems().size(), 2u);
}

// A catalogue that is not JSON must give English throughout, and say so.
TEST_F(LanguageCatalogueBrokenTest, UnreadableCatalogueGivesEnglish)
{
    write_german("{ \"strings\": { \"101\": ");
    const auto catalogue = language_catalogue::load(dir_, "de-de");
    EXPECT_FALSE(catalogue.loaded());
    EXPECT_EQ(catalogue.text(119), "Ready");
    EXPECT_EQ(catalogue.problems().size(), 1u);
}

// With the English file broken too, the compiled-in texts must still answer every id.
TEST_F(LanguageCatalogueBrokenTest, BrokenEnglishFallsBackToBuiltIn)
{
    std::ofstream(dir_ / "Kelvane-en-us.json", std::ios::trunc) << "[]";
    german_["strings"]["113"] = "%s";
    write_german(german_.dump());
    const auto catalogue = language_catalogue::load(dir_, "de-de");
    EXPECT_EQ(catalogue.text(113), "Test_%d");
    EXPECT_EQ(catalogue.text(119), "Bereit");
}

// The station's string source must answer from the catalogue it was given.
TEST(CatalogueStringSourceTest, AnswersFromItsCatalogue)
{
    const catalogue_string_source source(
        language_catalogue::load(language_catalogue::program_folder(), "zh-cn"));
    const string_source* previous = string_source::install(&source);
    EXPECT_EQ(string_source::get(119), "\xE5\xB0\xB1\xE7\xBB\xAA");
    EXPECT_EQ(string_source::format(126, 42u), "Image_00000042");
    string_source::install(previous);
}

} // namespace
