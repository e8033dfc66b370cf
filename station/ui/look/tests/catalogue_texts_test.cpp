#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/ui/language/language_catalogue.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/look/text_format.h"

namespace {

// The warnings' texts are cut to this many characters before they are used.
constexpr int box_chars = 100;

class CatalogueTextsTest : public ::testing::TestWithParam<const char*>
{
  protected:
    void SetUp() override
    {
        catalogue_ = dialog_texts::load_catalogue(language_catalogue::file_name(GetParam()));
        ASSERT_TRUE(catalogue_);
        dialog_texts::use_catalogue(catalogue_);
    }
    void TearDown() override { dialog_texts::use_catalogue(nullptr); }

    dialog_texts::catalogue_handle catalogue_;
};

// String 133 is both the wrong-label warning and the low-space warning; in both the free
// percent is filled in. Catches a text that reads wrong in either situation (a placeholder or
// a doubled percent sign left, the label or the figure missing) and a text so long that the
// cut to 100 characters takes the placeholder with it.
TEST_P(CatalogueTextsTest, VolumeWarningReadsRightInBothUses)
{
    const QString format = dialog_texts::string(133);
    EXPECT_LE(format.size(), box_chars) << format.toStdString();
    struct use
    {
        const char* name;
        std::int64_t percent;
    };
    for (const use u : {use{"wrong label", 80}, use{"low space", 37}, use{"full volume", 0},
                        use{"empty volume", 100}}) {
        const QString shown = format_text(format.left(box_chars), {text_arg{u.percent}});
        SCOPED_TRACE(u.name);
        EXPECT_TRUE(shown.contains(QStringLiteral("QSTOR"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::number(u.percent) + QStringLiteral(" %")))
            << shown.toStdString();
        EXPECT_EQ(shown.count(QLatin1Char('%')), 1) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("%d"))) << shown.toStdString();
    }
}

// Catches a control of the main dialog without its text in a language.
TEST_P(CatalogueTextsTest, MainDialogControlsHaveTheirTexts)
{
    const int controls[] = {1001, 1002, 1003, 1006, 1007, 1008, 1015, 1021, 1023,
                            1072, 1084, 1086, 1087, 1089, 1090, 1091, 1107};
    for (int id : controls)
        EXPECT_FALSE(dialog_texts::control(102, id).isEmpty()) << GetParam() << " " << id;
    // The set-up button starts with the caption it has again when set-up mode ends.
    EXPECT_EQ(dialog_texts::control(102, 1001), dialog_texts::string(109));
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueTextsTest,
                         ::testing::ValuesIn(language_catalogue::tags), [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
