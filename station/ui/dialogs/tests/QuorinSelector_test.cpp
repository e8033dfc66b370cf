#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

#include "platform/registry/tests/registry_sandbox.h"
#include "platform/ui/dialog_result.h"
#include "station/ui/dialogs/QuorinSelector.h"
#include "station/ui/language/language_catalogue.h"

namespace {

class QuorinSelectorTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        dialog_base::set_modal_responder({});
        dialog_texts::use_catalogue(nullptr);
    }

    // Runs the selector modally with a responder that sends one command.
    static int run_with_command(QuorinSelector& selector, int command)
    {
        dialog_base::set_modal_responder([command](dialog_base& d) {
            d.route_command(command);
            return d.result();
        });
        return selector.run_modal();
    }
    // Runs it with a responder that picks a combo row as the operator would.
    static int run_choosing_row(QuorinSelector& selector, int row, int* shown_row = nullptr)
    {
        dialog_base::set_modal_responder([row, shown_row](dialog_base& d) {
            auto* combo = d.control_as<QComboBox>(1105);
            if (shown_row)
                *shown_row = combo->currentIndex();
            combo->setCurrentIndex(row);
            emit combo->activated(row);
            return d.result();
        });
        return selector.run_modal();
    }

    registry_sandbox registry_;
};

// Catches other first-run defaults than GigE Vision and English, and the frame-grabber choice
// stored as anything but one zero byte with language 2.
TEST_F(QuorinSelectorTest, FirstRunDefaultsAndFrameGrabberChoice)
{
    {
        QuorinSelector selector;
        EXPECT_TRUE(selector.is_gige());
        EXPECT_EQ(selector.language_code(), 2u);
        EXPECT_EQ(selector.combo_index(), 0u);
        ASSERT_TRUE(selector.resource_handle());
        EXPECT_EQ(selector.resource_handle()->file_name, "Kelvane-en-us.json");
        EXPECT_EQ(dialog_texts::current(), selector.resource_handle());
        EXPECT_EQ(run_with_command(selector, 1092), IDOK);
        EXPECT_FALSE(selector.is_gige());
        EXPECT_FALSE(selector.language_changed());
    }
    std::optional<registry_value> gige = registry_sandbox::get(u"gige");
    ASSERT_TRUE(gige);
    EXPECT_EQ(gige->type, registry_type::binary);
    EXPECT_EQ(gige->data, (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(registry_sandbox::get_dword(u"language"), 2u);
}

// Catches a language change that does not close the dialog, load the new catalogue, or show
// the new language selected when the dialog opens again; the interface is chosen afterwards.
TEST_F(QuorinSelectorTest, GermanClosesAndReopensInGerman)
{
    QuorinSelector selector;
    selector.clear_language_changed();
    EXPECT_EQ(run_choosing_row(selector, 1), IDOK);
    EXPECT_TRUE(selector.language_changed());
    EXPECT_EQ(selector.language_code(), 12u);
    EXPECT_EQ(selector.resource_handle()->file_name, "Kelvane-de-de.json");
    EXPECT_EQ(dialog_texts::current(), selector.resource_handle());
    selector.clear_language_changed();
    int shown_row = -1;
    QString grabber_text;
    dialog_base::set_modal_responder([&](dialog_base& d) {
        shown_row = d.control_as<QComboBox>(1105)->currentIndex();
        grabber_text = d.control_text(1092);
        d.route_command(1087);
        return d.result();
    });
    EXPECT_EQ(selector.run_modal(), IDOK);
    EXPECT_EQ(shown_row, 1);
    language_catalogue german =
        language_catalogue::load(language_catalogue::program_folder(), "de-de");
    ASSERT_TRUE(german.loaded());
    EXPECT_EQ(grabber_text.toStdString(), german.dialog_text(140, "1092"));
    EXPECT_NE(grabber_text.toStdString(), language_catalogue().dialog_text(140, "1092"));
    EXPECT_TRUE(selector.is_gige());
    EXPECT_FALSE(selector.language_changed());
}

// Catches an unknown stored code that selects no row or another catalogue than English, or
// is not written back unchanged.
TEST_F(QuorinSelectorTest, UnknownLanguageFallsBackToEnglish)
{
    registry_sandbox::put_dword(u"language", 5);
    registry_sandbox::put(u"gige", registry_type::binary, {0});
    {
        QuorinSelector selector;
        EXPECT_EQ(selector.language_code(), 5u);
        EXPECT_EQ(selector.combo_index(), 0u);
        EXPECT_EQ(selector.resource_handle()->file_name, "Kelvane-en-us.json");
        EXPECT_FALSE(selector.is_gige());
        int shown_row = -1;
        dialog_base::set_modal_responder([&](dialog_base& d) {
            shown_row = d.control_as<QComboBox>(1105)->currentIndex();
            d.route_command(1087);
            return d.result();
        });
        EXPECT_EQ(selector.run_modal(), IDOK);
        EXPECT_EQ(shown_row, 0);
    }
    EXPECT_EQ(registry_sandbox::get_dword(u"language"), 5u);
}

// Catches stored choices that are not read back (a non-zero "gige" of any width is GigE).
TEST_F(QuorinSelectorTest, StoredChoicesAreRead)
{
    registry_sandbox::put_dword(u"language", 1);
    registry_sandbox::put_dword(u"gige", 256);
    QuorinSelector selector;
    EXPECT_TRUE(selector.is_gige());
    EXPECT_EQ(selector.combo_index(), 4u);
    EXPECT_EQ(selector.resource_handle()->file_name, "Kelvane-zh-cn.json");
}

// Catches a cancelled selector (the program then ends) that still writes its choices.
TEST_F(QuorinSelectorTest, CancelWritesNothing)
{
    registry_sandbox::put_dword(u"language", 9);
    registry_sandbox::put(u"gige", registry_type::binary, {1});
    {
        QuorinSelector selector;
        dialog_base::set_modal_responder([](dialog_base& d) {
            auto* combo = d.control_as<QComboBox>(1105);
            combo->setCurrentIndex(2);
            d.route_command(IDCANCEL);
            return d.result();
        });
        EXPECT_EQ(selector.run_modal(), IDCANCEL);
        selector.apply_language(false, 12);
    }
    EXPECT_EQ(registry_sandbox::get_dword(u"language"), 9u);
    EXPECT_EQ(registry_sandbox::get(u"gige")->data, (std::vector<std::uint8_t>{1}));
}

// Catches the window's close box or the Cancel button ending the selector with another code
// than Cancel, or writing the choices.
TEST_F(QuorinSelectorTest, CloseBoxAndCancelButtonCancel)
{
    registry_sandbox::put_dword(u"language", 11);
    registry_sandbox::put(u"gige", registry_type::binary, {1});
    {
        QuorinSelector selector;
        selector.begin();
        selector.show();
        selector.close();
        EXPECT_EQ(selector.result(), IDCANCEL);
        QuorinSelector other;
        other.begin();
        other.show();
        other.control_as<QAbstractButton>(IDCANCEL)->click();
        EXPECT_EQ(other.result(), IDCANCEL);
        other.apply_language(false, 2);
    }
    EXPECT_EQ(registry_sandbox::get_dword(u"language"), 11u);
    EXPECT_EQ(registry_sandbox::get(u"gige")->data, (std::vector<std::uint8_t>{1}));
}

struct empty_value_case
{
    const char* name;
    registry_type language_type;
    std::vector<std::uint8_t> language;
    std::vector<std::uint8_t> gige;
};

void PrintTo(const empty_value_case& c, std::ostream* os)
{
    *os << c.name;
}

class QuorinSelectorEmptyValueTest : public QuorinSelectorTest,
                                     public ::testing::WithParamInterface<empty_value_case>
{
};

// Catches an empty stored value read as a choice (code 0, frame grabber) or copied from a
// value that holds no bytes: it reads as missing, so the defaults hold.
TEST_P(QuorinSelectorEmptyValueTest, EmptyValueGivesGigeVisionAndEnglish)
{
    const empty_value_case& c = GetParam();
    registry_sandbox::put(u"language", c.language_type, c.language);
    registry_sandbox::put(u"gige", registry_type::binary, c.gige);
    QuorinSelector selector;
    EXPECT_TRUE(selector.is_gige());
    EXPECT_EQ(selector.language_code(), 2u);
    EXPECT_EQ(selector.combo_index(), 0u);
    EXPECT_EQ(selector.resource_handle()->file_name, "Kelvane-en-us.json");
}

INSTANTIATE_TEST_SUITE_P(Values, QuorinSelectorEmptyValueTest,
                         ::testing::ValuesIn(std::vector<empty_value_case>{
                             {"EmptyLanguage", registry_type::dword, {}, {0}},
                             {"EmptyBinaryLanguage", registry_type::binary, {}, {0}},
                             {"EmptyGige", registry_type::dword, {12, 0, 0, 0}, {}},
                             {"BothEmpty", registry_type::dword, {}, {}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a selector that creates the branch when it is missing.
TEST(QuorinSelectorNoBranchTest, MissingKeyGivesDefaultsAndWritesNothing)
{
    registry_sandbox registry(false);
    {
        QuorinSelector selector;
        EXPECT_TRUE(selector.is_gige());
        EXPECT_EQ(selector.language_code(), 2u);
    }
    EXPECT_FALSE(registry_sandbox::branch_exists());
}

// Catches a combo box that lists the languages in another order than the code table.
TEST_F(QuorinSelectorTest, RowsFollowTheCodeTable)
{
    EXPECT_EQ(QuorinSelector::row_of(2), 0u);
    EXPECT_EQ(QuorinSelector::row_of(12), 1u);
    EXPECT_EQ(QuorinSelector::row_of(9), 2u);
    EXPECT_EQ(QuorinSelector::row_of(11), 3u);
    EXPECT_EQ(QuorinSelector::row_of(1), 4u);
    QuorinSelector selector;
    selector.begin();
    auto* combo = selector.control_as<QComboBox>(1105);
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(1), dialog_texts::string(135));
}

} // namespace
