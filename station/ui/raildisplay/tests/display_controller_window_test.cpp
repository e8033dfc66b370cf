#include <cstdint>

#include <QPointer>
#include <gtest/gtest.h>

#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/raildisplay/RailWin.h"
#include "station/ui/raildisplay/display_controller.h"
#include "station/ui/raildisplay/rail_frame.h"
#include "station/ui/raildisplay/tests/fake_producer.h"
#include "station/ui/raildisplay/tests/rail_test_support.h"
#include "station/ui/raildisplay/window_placement.h"

namespace {

// A controller with a frame of 64 x 96 at 32 lines per inch, shown transposed at 1:1, so
// window pixel (x, y) shows frame row x, column y.
class DisplayControllerWindowTest : public RailFixture
{
  protected:
    void SetUp() override
    {
        RailFixture::SetUp();
        set_lines_per_inch(32);
        frame_ = new rail_frame;
        window_ = frame_->window();
        frame_->set_size({64, 96});
        frame_->set_transposed(1);
        ASSERT_TRUE(frame_->create_window(nullptr, QStringLiteral("Rail image"), overlapped_window,
                                          {0, 0, 300, 200}, nullptr, 0, 0, nullptr));
        controller_.set_frame(frame_);
        controller_.set_producer(&producer_);
        window_->on_command(RailWin::cmd_fit);
        ASSERT_DOUBLE_EQ(window_->zoom(), 1.0);
        producer_.picture.resize({64, 40});
        for (std::uint32_t y = 0; y < 40; ++y) {
            for (std::uint32_t x = 0; x < 64; ++x) {
                producer_.picture.data()[y * 64 + x] = picture_value(y, x);
            }
        }
    }
    // As at system stop: the controller (with its frame and window) goes before the factory.
    void TearDown() override
    {
        controller_.set_frame(nullptr);
        RailFixture::TearDown();
    }
    static std::uint8_t picture_value(std::uint32_t row, std::uint32_t column)
    {
        return static_cast<std::uint8_t>(1 + row * 3 + column * 2);
    }
    QImage grab()
    {
        QCoreApplication::processEvents();
        return grab_image(window_->client());
    }

    fake_producer producer_;
    display_controller controller_;
    rail_frame* frame_ = nullptr;
    QPointer<RailWin> window_;
};

// Catches a produced image shown without the ruler under it, at the wrong place, or without
// the id in the title.
TEST_F(DisplayControllerWindowTest, ShowsTheImageOverTheRulerTitledWithItsId)
{
    controller_.show(42);
    EXPECT_EQ(producer_.asked_id, 42u);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Image_00000042"));
    const QImage shot = grab();
    const mem_2D_buf& ruler = frame_->background();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            int expected = 0; // outside the display buffer
            if (x < 96 && y < 64) {
                expected = x < 40 ? picture_value(x, y) : pixel(ruler, y, x);
            } else if (x < 96 && y < 96) {
                expected = 128; // the buffer below the picture
            }
            ASSERT_EQ(qRed(shot.pixel(x, y)), expected) << x << "," << y;
        }
    }
}

// Catches a window changed when the producer has no image for the id.
TEST_F(DisplayControllerWindowTest, NoImageLeavesTheWindowAsItWas)
{
    controller_.show(1);
    const QImage before = grab();
    const QString title = window_->windowTitle();
    producer_.answer = false;
    producer_.picture.fill(7);
    controller_.show(2);
    EXPECT_EQ(producer_.calls, 2);
    EXPECT_EQ(window_->windowTitle(), title);
    EXPECT_EQ(grab(), before);
}

// Catches a frame or controller that touches the window object after the operator closed
// the window (the object deletes itself), at a later show and at system stop.
TEST_F(DisplayControllerWindowTest, OperatorCloseLeavesNothingToTouch)
{
    window_->close();
    flush_deletions();
    ASSERT_EQ(window_, nullptr);
    EXPECT_EQ(frame_->window(), nullptr);
    controller_.show(3);
    frame_->close_window();
    controller_.show(4);
    controller_.set_frame(nullptr);
    EXPECT_TRUE(window_placement::load());
}

// Catches a replaced frame whose window stays open, or that is not deleted with its window.
TEST_F(DisplayControllerWindowTest, NewFrameClosesTheOldWindow)
{
    auto* next = new rail_frame;
    next->set_size({64, 96});
    controller_.set_frame(next);
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(controller_.frame(), next);
    EXPECT_TRUE(window_placement::load());
}

} // namespace
