#include <gtest/gtest.h>

#include "station/core/texts/string_source.h"
#include "station/ui/language/language_catalogue.h"
#include "station/ui/look/dialog_texts.h"

namespace {

class DialogTextsTest : public ::testing::Test
{
  protected:
    void TearDown() override { dialog_texts::use_catalogue(nullptr); }
};

// Catches a chosen catalogue that does not become the source of the dialogs' texts and of the
// station's numbered strings.
TEST_F(DialogTextsTest, ChosenCatalogueSuppliesEveryText)
{
    dialog_texts::catalogue_handle german = dialog_texts::load_catalogue("Kelvane-de-de.json");
    ASSERT_TRUE(german);
    language_catalogue expected =
        language_catalogue::load(language_catalogue::program_folder(), "de-de");
    ASSERT_TRUE(expected.loaded());
    dialog_texts::use_catalogue(german);
    EXPECT_EQ(dialog_texts::current(), german);
    EXPECT_EQ(dialog_texts::string(128).toStdString(), expected.text(128));
    EXPECT_EQ(dialog_texts::control(140, 1092).toStdString(), expected.dialog_text(140, "1092"));
    EXPECT_EQ(dialog_texts::title(129).toStdString(), expected.dialog_text(129, "title"));
    EXPECT_EQ(string_source::get(128), expected.text(128));
    EXPECT_NE(dialog_texts::string(128).toStdString(), language_catalogue().text(128));
}

// Catches texts missing before any catalogue is chosen (the built-in English must answer), and
// a leftover source after the choice is withdrawn.
TEST_F(DialogTextsTest, BuiltInEnglishWithoutCatalogue)
{
    dialog_texts::use_catalogue(nullptr);
    EXPECT_EQ(dialog_texts::string(134).toStdString(), language_catalogue().text(134));
    EXPECT_FALSE(dialog_texts::string(134).isEmpty());
    EXPECT_EQ(string_source::get(134), std::string());
}

// Catches a catalogue name of another form taken as a tag (a path or a foreign file).
TEST_F(DialogTextsTest, RefusesOtherNames)
{
    EXPECT_FALSE(dialog_texts::load_catalogue("Kelvane-.json"));
    EXPECT_FALSE(dialog_texts::load_catalogue("other.json"));
    EXPECT_FALSE(dialog_texts::load_catalogue("Kelvane-de-de.dll"));
}

} // namespace
