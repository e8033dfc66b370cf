#include <cstdint>
#include <ostream>
#include <string>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/color_button.h"
#include "platform/ui/colorref.h"
#include "platform/ui/tests/gui_test_support.h"

namespace {

class ColorButtonTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        auto* layout = new QHBoxLayout(&window_);
        button_ = new color_button(&window_);
        other_ = new color_button(&window_);
        button_->setText(QStringLiteral("OK"));
        layout->addWidget(button_);
        layout->addWidget(other_);
        button_->set_color(color_button::background_hover, 0x0000FF);
        button_->set_color(color_button::text_hover, 0xFFFFFF);
        button_->set_color(color_button::background_normal, 0x00FF00);
        button_->set_color(color_button::text_normal, 0);
        button_->set_color(color_button::background_focus, 0xFF0000);
        button_->set_color(color_button::text_focus, 0);
        window_.show();
    }
    QColor face() { return pixel_at(button_, QPoint(4, button_->height() / 2)); }

    QWidget window_;
    color_button* button_ = nullptr;
    color_button* other_ = nullptr;
};

// Catches a state painted from the wrong slot (normal, focused and pressed each have theirs).
TEST_F(ColorButtonTest, EachStatePaintsItsSlot)
{
    other_->setFocus();
    EXPECT_EQ(face(), QColor(0, 255, 0));
    window_.activateWindow();
    button_->setFocus();
    ASSERT_TRUE(process_until([&] { return button_->hasFocus(); }));
    EXPECT_EQ(face(), QColor(0, 0, 255));
    button_->setDown(true);
    EXPECT_EQ(face(), QColor(255, 0, 0));
}

// Catches text drawn in another colour than its slot's (yellow text on a green face).
TEST_F(ColorButtonTest, TextUsesItsSlot)
{
    button_->set_color(color_button::text_normal, 0x00FFFF);
    QImage image = grab_image(button_);
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
            // Glyph edges are blended with the face; the strokes' cores carry the colour.
            QColor c = image.pixelColor(x, y);
            found = c.red() > 200 && c.green() > 200 && c.blue() < 60;
        }
    }
    EXPECT_TRUE(found);
}

// Catches a toggle button that springs back, or a push button that latches.
TEST_F(ColorButtonTest, ToggleModeLatchesUntilNextClick)
{
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_FALSE(button_->isChecked());
    button_->set_toggle(true);
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_TRUE(button_->isChecked());
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_FALSE(button_->isChecked());
}

// Catches a flat flag that does not stick, and a slot write that does not read back.
TEST_F(ColorButtonTest, FlatFlagAndSlotsReadBack)
{
    button_->set_flat(false, false);
    EXPECT_FALSE(button_->flat());
    EXPECT_EQ(button_->color(color_button::background_focus), 0xFF0000u);
    EXPECT_EQ(face(), QColor(0, 255, 0));
}

struct look_case
{
    const char* name;
    std::uint32_t face;
    std::uint32_t text;
    // The palette the flat dialogs give their buttons: the text colour in every group, the
    // disabled one included.
    bool text_in_every_group;
};

void PrintTo(const look_case& c, std::ostream* os)
{
    *os << c.name;
}

class ColorButtonDisabledTest : public ::testing::TestWithParam<look_case>
{
};

// Catches a disabled button drawn as if it could be clicked (the Set-up button in test mode),
// or greyed through the widget's own palette, which the flat look fills with white.
TEST_P(ColorButtonDisabledTest, IsDrawnGreyedOnItsOwnFace)
{
    const look_case& look = GetParam();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new color_button(&window);
    layout->addWidget(button);
    button->setText(QStringLiteral("Set-up"));
    for (auto slot : {color_button::background_hover, color_button::background_normal,
                      color_button::background_focus})
        button->set_color(slot, look.face);
    for (auto slot :
         {color_button::text_hover, color_button::text_normal, color_button::text_focus})
        button->set_color(slot, look.text);
    if (look.text_in_every_group) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colorref_to_qcolor(look.text));
        button->setPalette(palette);
    }
    window.show();
    const QImage enabled = grab_image(button).convertToFormat(QImage::Format_RGB32);
    button->setEnabled(false);
    const QImage disabled = grab_image(button).convertToFormat(QImage::Format_RGB32);

    EXPECT_NE(enabled, disabled);
    const QColor face = colorref_to_qcolor(look.face);
    const QColor text = colorref_to_qcolor(look.text);
    const QColor greyed =
        QApplication::palette("QPushButton").color(QPalette::Disabled, QPalette::ButtonText);
    ASSERT_NE(greyed, text);
    EXPECT_EQ(disabled.pixelColor(4, disabled.height() / 2), face);
    EXPECT_TRUE(has_pixel(enabled, text));
    EXPECT_TRUE(has_pixel(disabled, greyed));
    EXPECT_FALSE(has_pixel(disabled, text));
}

INSTANTIATE_TEST_SUITE_P(Looks, ColorButtonDisabledTest,
                         ::testing::Values(look_case{"SystemFace", 0xF0F0F0, 0x000000, false},
                                           look_case{"FlatGrey", 0x666666, 0xFFFFFF, true},
                                           look_case{"RedClose", 0x0000FA, 0x000000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
