#include <QPointer>
#include <gtest/gtest.h>

#include "station/ui/raildisplay/display_controller.h"
#include "station/ui/raildisplay/rail_frame.h"
#include "station/ui/raildisplay/tests/fake_producer.h"
#include "station/ui/raildisplay/tests/rail_test_support.h"

namespace {

class counted_frame : public rail_frame
{
  public:
    explicit counted_frame(int& deleted) : deleted_(deleted) {}
    ~counted_frame() override { ++deleted_; }

  private:
    int& deleted_;
};

using DisplayControllerTest = RailFixture;

// Catches a producer asked while there is nowhere to show its image, or not asked at all.
TEST_F(DisplayControllerTest, AsksTheProducerOnlyWithAFrame)
{
    fake_producer producer;
    display_controller controller;
    controller.show(3);
    controller.set_producer(&producer);
    controller.show(4);
    EXPECT_EQ(producer.calls, 0);
    int deleted = 0;
    controller.set_frame(new counted_frame(deleted));
    controller.show(5);
    EXPECT_EQ(producer.calls, 1);
    EXPECT_EQ(producer.asked_id, 5u);
    controller.set_producer(nullptr);
    controller.show(6);
    EXPECT_EQ(producer.calls, 1);
}

// Catches a replaced frame that leaks, or whose window object outlives it, and a controller
// that deletes the frame it was just given again.
TEST_F(DisplayControllerTest, OwnsOneFrameAtATime)
{
    int deleted_first = 0;
    int deleted_second = 0;
    {
        display_controller controller;
        auto* first = new counted_frame(deleted_first);
        QPointer<RailWin> first_window(first->window());
        controller.set_frame(first);
        controller.set_frame(first);
        EXPECT_EQ(deleted_first, 0);
        controller.set_frame(new counted_frame(deleted_second));
        EXPECT_EQ(deleted_first, 1);
        flush_deletions();
        EXPECT_EQ(first_window, nullptr);
        EXPECT_EQ(deleted_second, 0);
    }
    EXPECT_EQ(deleted_second, 1);
}

} // namespace
