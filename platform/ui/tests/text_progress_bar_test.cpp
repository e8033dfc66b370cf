#include <gtest/gtest.h>

#include "platform/ui/tests/gui_test_support.h"
#include "platform/ui/text_progress_bar.h"

namespace {

class TextProgressBarTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        bar_.resize(200, 20);
        bar_.set_bar_color(0x0000FF);
        bar_.set_background_color(0x666666);
        bar_.set_text_color(0xFFFFFF);
        bar_.set_text_on_bar_color(0x00FFFF);
        bar_.show();
    }

    text_progress_bar bar_;
};

// Catches a bar that fills the wrong share of its width or paints other colours than set.
TEST_F(TextProgressBarTest, FillsItsShareInTheBarColour)
{
    bar_.set_range(0, 100);
    bar_.set_pos(52);
    EXPECT_EQ(bar_.filled_width(), 104);
    EXPECT_EQ(pixel_at(&bar_, QPoint(2, 2)), QColor(255, 0, 0));
    EXPECT_EQ(pixel_at(&bar_, QPoint(197, 2)), QColor(102, 102, 102));
}

// Catches a percentage computed on the position instead of the range, or a window text
// that is not shown.
TEST_F(TextProgressBarTest, ShowsPercentOrWindowText)
{
    bar_.set_range(100, 300);
    bar_.set_pos(200);
    EXPECT_EQ(bar_.shown_text(), QStringLiteral("50%"));
    bar_.set_show_percent(false);
    bar_.set_window_text(QStringLiteral("123 MB"));
    EXPECT_EQ(bar_.shown_text(), QStringLiteral("123 MB"));
}

// Catches text drawn in one colour over both parts (unreadable where the bar ends).
TEST_F(TextProgressBarTest, TextTakesTheColourOfThePartItCrosses)
{
    bar_.set_range(0, 100);
    bar_.set_pos(50);
    bar_.set_show_percent(false);
    bar_.set_window_text(QStringLiteral("WWWWWWWWWWWWWWWWWW"));
    QImage image = grab_image(&bar_);
    bool on_bar = false;
    bool on_rest = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            on_bar |= x < 100 && c == QColor(255, 255, 0);
            on_rest |= x >= 100 && c == QColor(255, 255, 255);
        }
    }
    EXPECT_TRUE(on_bar);
    EXPECT_TRUE(on_rest);
}

// Catches positions outside the range, and an empty range dividing by zero.
TEST_F(TextProgressBarTest, ClampsAndSurvivesEmptyRange)
{
    bar_.set_range(0, 10);
    EXPECT_EQ(bar_.set_pos(50), 0);
    EXPECT_EQ(bar_.pos(), 10);
    bar_.set_pos(-3);
    EXPECT_EQ(bar_.pos(), 0);
    bar_.set_range(5, 5);
    EXPECT_EQ(bar_.filled_width(), 0);
    EXPECT_EQ(bar_.shown_text(), QStringLiteral("0%"));
}

} // namespace
