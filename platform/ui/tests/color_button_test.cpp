#include <QHBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/color_button.h"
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

} // namespace
