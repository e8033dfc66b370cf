#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/color_button.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/look/FlatDialogBase.h"

namespace {

class flat_dialog : public FlatDialogBase
{
  public:
    flat_dialog() : FlatDialogBase(500, nullptr) {}

    QLineEdit* edit = nullptr;
    QScrollBar* scroll = nullptr;
    QListWidget* list = nullptr;

  protected:
    void build_controls() override
    {
        auto* layout = new QVBoxLayout(this);
        // The margin keeps the point (3, 3), which the background test samples, clear of the
        // controls.
        layout->setContentsMargins(12, 12, 12, 12);
        edit = new QLineEdit(QStringLiteral("WWWWWWWW"), this);
        scroll = new QScrollBar(Qt::Horizontal, this);
        scroll->setFixedSize(200, 18);
        list = new QListWidget(this);
        list->addItem(QStringLiteral("item"));
        layout->addWidget(new QLabel(QStringLiteral("label"), this));
        layout->addWidget(edit);
        layout->addWidget(scroll);
        layout->addWidget(list);
        // Only the edit field gets an id; the list and the scroll bar must end up with the right
        // colours without one.
        add_control(1011, edit);
    }
};

class FlatDialogBaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dialog_.begin();
        dialog_.show();
    }

    flat_dialog dialog_;
};

// Catches a dialog left in the system's grey.
TEST_F(FlatDialogBaseTest, DialogBackgroundIsFlatGrey)
{
    EXPECT_EQ(pixel_at(&dialog_, QPoint(3, 3)), QColor(102, 102, 102));
}

// Catches an edit field painted white (unreadable white text) or with dark text.
TEST_F(FlatDialogBaseTest, EditShowsWhiteTextOnGrey)
{
    QImage image = grab_image(dialog_.edit);
    // Six pixels from the right edge the field must show bare background, so the text has to end
    // before that point.
    EXPECT_EQ(image.pixelColor(image.width() - 6, image.height() / 2), QColor(102, 102, 102));
    bool white = false;
    // One pure white pixel in the left half is enough. Blended pixels at the glyph edges do not
    // count, as the comparison is exact.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() / 2; ++x)
            white |= image.pixelColor(x, y) == QColor(255, 255, 255);
    }
    EXPECT_TRUE(white);
    EXPECT_EQ(dialog_.list->palette().color(QPalette::Base), QColor(102, 102, 102));
}

// Catches the dialog's colours reaching a scroll bar, which keeps the system's colours.
TEST_F(FlatDialogBaseTest, ScrollBarKeepsDefaultColours)
{
    // A scroll bar without a parent inherits no dialog palette. Its orientation and size must
    // equal those of the dialog's bar, or the images differ for that reason alone.
    QScrollBar reference(Qt::Horizontal);
    reference.setFixedSize(200, 18);
    reference.show();
    // QImage compares unequal when the formats differ, so both images are brought to the same one
    // first.
    EXPECT_EQ(grab_image(dialog_.scroll).convertToFormat(QImage::Format_RGB32),
              grab_image(&reference).convertToFormat(QImage::Format_RGB32));
    // The palette is checked too, because a style may draw the bar without using this role.
    EXPECT_NE(dialog_.scroll->palette().color(QPalette::Window), QColor(102, 102, 102));
    // The list's own scroll bars are scroll bars too.
    for (QScrollBar* bar : dialog_.list->findChildren<QScrollBar*>())
        EXPECT_NE(bar->palette().color(QPalette::Button), QColor(102, 102, 102));
}

// Catches the button treatment leaving a slot in another colour or the flat look on.
TEST_F(FlatDialogBaseTest, ButtonColoursFillAllSixSlots)
{
    color_button button;
    // Turned on first, so that finding it off afterwards proves the call cleared it.
    button.set_flat(true);
    dialog_.apply_button_colors(button);
    EXPECT_FALSE(button.flat());
    for (auto slot : {color_button::background_hover, color_button::background_normal,
                      color_button::background_focus})
        EXPECT_EQ(button.color(slot), 0x666666u);
    for (auto slot :
         {color_button::text_hover, color_button::text_normal, color_button::text_focus})
        EXPECT_EQ(button.color(slot), 0xFFFFFFu);
}

struct kind_case
{
    std::string name;
    // Makes the widget when the test runs. The table itself is built while tests are registered,
    // and a QWidget needs an existing QApplication.
    std::function<QWidget*()> make;
    FlatDialogBase::control_kind kind;
};

class FlatDialogKindTest : public ::testing::TestWithParam<kind_case>
{
};

// Catches a control given the wrong kind, and so the flat colours where the system's stay.
TEST_P(FlatDialogKindTest, ControlsAreToldApart)
{
    // The widget has no parent to delete it, so the test owns it.
    std::unique_ptr<QWidget> widget(GetParam().make());
    // QLabel and QListWidget both derive from QFrame, so a check on that base alone could not tell
    // them apart.
    EXPECT_EQ(FlatDialogBase::kind_of(widget.get()), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FlatDialogKindTest,
    ::testing::ValuesIn(std::vector<kind_case>{
        {"Edit", [] { return new QLineEdit; }, FlatDialogBase::kind_edit},
        {"List", [] { return new QListWidget; }, FlatDialogBase::kind_list_box},
        {"Button", [] { return new QPushButton; }, FlatDialogBase::kind_button},
        {"Label", [] { return new QLabel; }, FlatDialogBase::kind_static},
        {"ScrollBar", [] { return new QScrollBar; }, FlatDialogBase::kind_scroll_bar},
        {"Progress", [] { return new QProgressBar; }, FlatDialogBase::kind_other},
    }),
    [](const ::testing::TestParamInfo<kind_case>& info) { return info.param.name; });

// A flat dialog holding one control with a text, registered under control_id.
class one_control_dialog : public FlatDialogBase
{
  public:
    static constexpr int control_id = 1001;

    explicit one_control_dialog(std::function<QWidget*(QWidget*)> make)
        : FlatDialogBase(500, nullptr), make_(std::move(make))
    {
    }

    QWidget* control = nullptr;

  protected:
    void build_controls() override
    {
        auto* layout = new QVBoxLayout(this);
        control = make_(this);
        layout->addWidget(control);
        add_control(control_id, control);
    }

  private:
    std::function<QWidget*(QWidget*)> make_;
};

struct disabled_case
{
    std::string name;
    std::function<QWidget*(QWidget*)> make;
};

void PrintTo(const disabled_case& c, std::ostream* os)
{
    *os << c.name;
}

class FlatDialogDisabledTest : public ::testing::TestWithParam<disabled_case>
{
  protected:
    static QImage grab(QWidget* widget)
    {
        return grab_image(widget).convertToFormat(QImage::Format_RGB32);
    }
};

// Catches a disabled control drawn in the flat white text as if it took clicks (the test-mode
// box and the PPI buttons during an acquisition), greyed on the system's background instead of
// the dialog's, or an enabled control that lost the flat white text.
TEST_P(FlatDialogDisabledTest, DisabledTextIsGreyedOnTheFlatBackground)
{
    one_control_dialog dialog(GetParam().make);
    dialog.begin();
    dialog.resize(300, dialog.sizeHint().height());
    dialog.show();
    QWidget* control = dialog.control;
    const QColor flat_grey(102, 102, 102);
    const QColor white(255, 255, 255);
    const QColor greyed =
        QApplication::palette(control).color(QPalette::Disabled, QPalette::WindowText);
    ASSERT_NE(greyed, white);

    const QImage enabled = grab(control);
    EXPECT_TRUE(has_pixel(enabled, white));
    EXPECT_EQ(enabled.pixelColor(enabled.width() - 2, enabled.height() / 2), flat_grey);

    dialog.enable_control(one_control_dialog::control_id, false);
    const QImage disabled = grab(control);
    EXPECT_NE(disabled, enabled);
    EXPECT_TRUE(has_pixel(disabled, greyed));
    EXPECT_FALSE(has_pixel(disabled, white));
    EXPECT_EQ(disabled.pixelColor(disabled.width() - 2, disabled.height() / 2), flat_grey);

    // Enabled again, the control is drawn as before.
    dialog.enable_control(one_control_dialog::control_id, true);
    EXPECT_EQ(grab(control), enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FlatDialogDisabledTest,
    ::testing::ValuesIn(std::vector<disabled_case>{
        {"CheckBox", [](QWidget* parent) { return new QCheckBox(QStringLiteral("WWWW"), parent); }},
        {"RadioButton",
         [](QWidget* parent) { return new QRadioButton(QStringLiteral("WWWW"), parent); }},
        {"Label", [](QWidget* parent) { return new QLabel(QStringLiteral("WWWW"), parent); }},
    }),
    [](const ::testing::TestParamInfo<disabled_case>& info) { return info.param.name; });

} // namespace
