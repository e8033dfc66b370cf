#include <vector>

#include <QCoreApplication>
#include <QMargins>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/ui/frame_tracker.h"
#include "platform/ui/tests/gui_test_support.h"

namespace {

// The offscreen platform gives a window its frame with its platform window, as a window
// manager gives it after the window is mapped: in both a window placed before then was placed
// without a frame.

// Catches a frame that appears after the placement without being reported, reported with
// other margins than those the window was placed with, or reported again when unchanged.
TEST(FrameTrackerTest, ReportsTheFrameAWindowGetsAfterItWasPlaced)
{
    QWidget window(nullptr, Qt::Window);
    std::vector<QMargins> placed_with;
    frame_tracker tracker(&window, [&](QMargins m) { placed_with.push_back(m); });
    EXPECT_EQ(tracker.margins(), QMargins());
    window.setGeometry(50, 60, 200, 100);
    window.show();
    ASSERT_TRUE(process_until([&] { return window.windowHandle()->isExposed(); }));
    const QMargins frame = window.windowHandle()->frameMargins();
    ASSERT_NE(frame, QMargins());
    ASSERT_EQ(placed_with.size(), 1u);
    EXPECT_EQ(placed_with[0], QMargins());
    EXPECT_EQ(tracker.margins(), frame);
    window.move(70, 80);
    window.resize(220, 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(placed_with.size(), 1u);
}

// Catches a frame taken for a placement (update) that is reported later as a change.
TEST(FrameTrackerTest, FrameTakenForAPlacementIsNoChange)
{
    QWidget window(nullptr, Qt::Window);
    window.winId();
    int reports = 0;
    frame_tracker tracker(&window, [&](QMargins) { ++reports; });
    EXPECT_EQ(tracker.update(), window.windowHandle()->frameMargins());
    window.setGeometry(50, 60, 200, 100);
    window.show();
    ASSERT_TRUE(process_until([&] { return window.windowHandle()->isExposed(); }));
    EXPECT_EQ(reports, 0);
}

} // namespace
