/*
 * Checks the look and the ids of the OK and Cancel buttons on a dialog that is really shown. The
 * parameterised fixture brings one button into a state, then reads its face colour and searches
 * its image for dark text. A separate test compares the buttons with the controls found by id and
 * ends the dialog with a click.
 */
#include <string>

#include <QHBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/color_button.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/look/CancelApplyDialogBase.h"

namespace {

class apply_dialog : public CancelApplyDialogBase
{
  public:
    apply_dialog() : CancelApplyDialogBase(501, nullptr) {}

  protected:
    void build_controls() override
    {
        auto* layout = new QHBoxLayout(this);
        // The captions give has_black_text glyphs to find.
        ok_button().setText(QStringLiteral("OK"));
        cancel_button().setText(QStringLiteral("Cancel"));
        layout->addWidget(&ok_button());
        layout->addWidget(&cancel_button());
    }
};

enum class button_state
{
    normal,
    focused,
    pressed
};

struct state_case
{
    std::string name;
    button_state state;
};

class CancelApplyDialogBaseTest : public ::testing::TestWithParam<state_case>
{
  protected:
    void SetUp() override
    {
        dialog_.begin();
        dialog_.show();
    }
    // Focus needs an active window and arrives through events, so that case waits for it. setDown
    // only shows the button pressed; no click follows that could end the dialog. The return type
    // is void because ASSERT_TRUE returns from the function it stands in.
    void put_in_state(color_button& button)
    {
        switch (GetParam().state) {
        case button_state::normal:
            break;
        case button_state::focused:
            dialog_.activateWindow();
            button.setFocus();
            ASSERT_TRUE(process_until([&] { return button.hasFocus(); }));
            break;
        case button_state::pressed:
            button.setDown(true);
            break;
        }
    }
    static bool has_black_text(color_button& button)
    {
        QImage image = grab_image(&button);
        // Three pixels on each side are skipped so that a dark edge does not count as text. All
        // three channels must be below 40: a green face (0, 255, 0) fails on green, a red one
        // (250, 0, 0) on red.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 3; x < image.width() - 3; ++x) {
                QColor c = image.pixelColor(x, y);
                if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
                    return true;
            }
        }
        return false;
    }
    static QColor face(color_button& button)
    {
        // The colour is compared exactly, so this point must lie inside the edge and clear of the
        // caption.
        return pixel_at(&button, QPoint(5, button.height() / 2));
    }

    apply_dialog dialog_;
};

// Catches an OK button that is not green with black text in this state.
TEST_P(CancelApplyDialogBaseTest, OkIsGreenWithBlackText)
{
    put_in_state(dialog_.ok_button());
    EXPECT_EQ(face(dialog_.ok_button()), QColor(0, 255, 0));
    EXPECT_TRUE(has_black_text(dialog_.ok_button()));
}

// Catches a Cancel button that is not red (250) with black text in this state.
TEST_P(CancelApplyDialogBaseTest, CancelIsRedWithBlackText)
{
    put_in_state(dialog_.cancel_button());
    EXPECT_EQ(face(dialog_.cancel_button()), QColor(250, 0, 0));
    EXPECT_TRUE(has_black_text(dialog_.cancel_button()));
}

INSTANTIATE_TEST_SUITE_P(States, CancelApplyDialogBaseTest,
                         ::testing::ValuesIn(std::vector<state_case>{
                             {"Normal", button_state::normal},
                             {"Focused", button_state::focused},
                             {"Pressed", button_state::pressed},
                         }),
                         [](const ::testing::TestParamInfo<state_case>& info) {
                             // The name becomes the suffix of the test's name, so it must be
                             // unique and hold only letters, digits or underscores.
                             return info.param.name;
                         });

// Catches buttons bound to the wrong ids, so a click would end the dialog with the other code.
TEST(CancelApplyDialogBaseIdsTest, ButtonsCarryOkAndCancelIds)
{
    apply_dialog dialog;
    dialog.begin();
    dialog.show();
    EXPECT_EQ(dialog.control(IDOK), &dialog.ok_button());
    EXPECT_EQ(dialog.control(IDCANCEL), &dialog.cancel_button());
    // click() delivers its signal before it returns, so the result can be read on the next line
    // without running events.
    dialog.cancel_button().click();
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

} // namespace
