/*
 * Drives a RailWin through its public calls, commands, resizes and mouse clicks and compares what
 * it holds, displays and paints with values worked out in the tests. An image goes from set_image
 * or put_image into a square display buffer, and the display's zoom and pan then decide which
 * buffer pixels the client area shows, so the tests check the buffer, the displayed view and the
 * grabbed picture separately. RailWinTest makes the windows, and parameterised fixtures built on
 * it run tables of rectangles, image sizes and saved placements. Orientation, size, pitch padding
 * and a saved placement take effect when the window is created, so tests set them before that. The
 * simulated imaging library keeps a call log, a padding setting and an object count outside the
 * window, and tests clear, reset or sample these themselves.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/imaging/sim_control.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/raildisplay/RailWin.h"
#include "station/ui/raildisplay/tests/rail_test_support.h"
#include "station/ui/raildisplay/window_placement.h"

namespace {

// The tables work from this area's width and height alone, so they hold only where it starts at
// 0,0; the clamp test asserts that first.
QRect desk()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Asks the window's own style, so the expected sizes follow whichever style the tests run under
// instead of a fixed number of pixels.
int bar_extent(const RailWin* w)
{
    return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
}

// Copies only the visible width of each row and leaves out the pitch padding, so the result is
// indexed as y * width + x and two copies can be compared directly. A 12 x 12 buffer gives 144
// bytes whatever its pitch.
std::vector<std::uint8_t> buffer_bytes(const _matrix_2D& image)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.data() + y * image.pitch();
        bytes.insert(bytes.end(), row, row + image.width());
    }
    return bytes;
}

class RailWinTest : public RailFixture
{
  protected:
    // The main dialog's window: 512 x image lines, transposed, over its default rectangle.
    RailWin* station_window()
    {
        // The line count comes from the global encoder settings, while several tests below expect
        // 2304 literally. With 2304 lines the rectangle asked for is 2324 wide, which creation
        // cuts down on a narrower screen.
        const std::uint32_t lines = encoder_settings::global().image_lines();
        return make_window({512, lines}, true, {0, 0, static_cast<std::int32_t>(lines) + 20, 472});
    }
    // A 96 x 64 picture (transposed 64 x 96) in a window that holds it whole.
    RailWin* small_window(window_rect rect = {10, 20, 310, 220})
    {
        return make_window({64, 96}, true, rect);
    }
    static QImage client_grab(RailWin* w)
    {
        // Pending layout and paint events must run first, or the grab could show the view from
        // before the last command.
        QCoreApplication::processEvents();
        return grab_image(w->client());
    }
};

// The rectangles are functions of the available area's width and height because the screen size is
// known only once the application runs, after the table is built. The lambdas capture nothing, so
// they convert to plain function pointers.
struct clamp_case
{
    const char* name;
    window_rect (*given)(int w, int h);
    window_rect (*expected)(int w, int h);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages; without it the struct would appear as raw bytes.
void PrintTo(const clamp_case& c, std::ostream* os)
{
    *os << c.name;
}

class RailWinClampTest : public RailWinTest, public ::testing::WithParamInterface<clamp_case>
{
};

// Catches a window made partly or wholly off the screen's available area, or moved when it
// fits, also for edges whose differences overflow 32 bits.
TEST_P(RailWinClampTest, KeepsTheWindowOnTheScreen)
{
    const QRect d = desk();
    // The expected rectangles put the screen's left and top edges at 0. A panel that reserves
    // space there would shift them, so the test stops here instead of failing with misleading
    // numbers.
    ASSERT_EQ(d.topLeft(), QPoint(0, 0));
    RailWin* w = small_window(GetParam().given(d.width(), d.height()));
    EXPECT_EQ(w->window_rectangle(), GetParam().expected(d.width(), d.height()));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rail"));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, RailWinClampTest,
    ::testing::Values(clamp_case{"Inside",
                                 [](int, int) {
                                     return window_rect{10, 20, 310, 220};
                                 },
                                 [](int, int) {
                                     return window_rect{10, 20, 310, 220};
                                 }},
                      clamp_case{"WiderThanScreen",
                                 [](int w, int) {
                                     // Wider than the area, so the width is cut to w. The height
                                     // of 472 is expected unchanged, which needs a screen at least
                                     // that high.
                                     return window_rect{0, 0, w + 1524, 472};
                                 },
                                 [](int w, int) {
                                     return window_rect{0, 0, w, 472};
                                 }},
                      clamp_case{"PastRightEdge",
                                 [](int w, int) {
                                     // 200 wide with 100 beyond the right edge: the window moves
                                     // left by 100 and keeps its width. Only a window larger than
                                     // the area is cut.
                                     return window_rect{w - 100, 0, w + 100, 200};
                                 },
                                 [](int w, int) {
                                     return window_rect{w - 200, 0, w, 200};
                                 }},
                      clamp_case{"LeftAndAboveZero",
                                 [](int, int) {
                                     // Moves right by 100 and down by 50, again keeping the 200 x
                                     // 200 size.
                                     return window_rect{-100, -50, 100, 150};
                                 },
                                 [](int, int) {
                                     return window_rect{0, 0, 200, 200};
                                 }},
                      clamp_case{"Inverted",
                                 [](int, int) {
                                     // Left and right, and top and bottom, are exchanged: 300..100
                                     // becomes 100..300 and 200..0 becomes 0..200. The window is
                                     // neither refused nor given a negative size.
                                     return window_rect{300, 200, 100, 0};
                                 },
                                 [](int, int) {
                                     return window_rect{100, 0, 300, 200};
                                 }},
                      clamp_case{"TallerThanScreen",
                                 [](int, int h) {
                                     // The height is h + 110, so it is cut to h and the top moves
                                     // from -10 to 0; the width stays 200.
                                     return window_rect{0, -10, 200, h + 100};
                                 },
                                 [](int, int h) {
                                     return window_rect{0, 0, 200, h};
                                 }},
                      clamp_case{"BelowBottomEdge",
                                 [](int, int h) {
                                     // 200 high with 150 below the bottom edge, so it moves up by
                                     // 150 to end exactly at h.
                                     return window_rect{0, h - 50, 200, h + 150};
                                 },
                                 [](int, int h) {
                                     return window_rect{0, h - 200, 200, h};
                                 }},
                      clamp_case{"WidestEdges",
                                 [](int, int) {
                                     // The true width is 2^32 - 1, which does not fit in 32 signed
                                     // bits; a wrapped difference would be -1 and look like an
                                     // inverted rectangle. The sides have to be worked out in a
                                     // wider type to give the full area.
                                     return window_rect{std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max(),
                                                        std::numeric_limits<std::int32_t>::max()};
                                 },
                                 [](int w, int h) {
                                     return window_rect{0, 0, w, h};
                                 }},
                      clamp_case{"FarPastTheRightEdge",
                                 [](int, int) {
                                     // The size is an ordinary 200 x 200 and only the position is
                                     // extreme. Adding anything to the right edge in 32 bits would
                                     // overflow.
                                     return window_rect{
                                         std::numeric_limits<std::int32_t>::max() - 200, 0,
                                         std::numeric_limits<std::int32_t>::max(), 200};
                                 },
                                 [](int w, int) {
                                     return window_rect{w - 200, 0, w, 200};
                                 }},
                      clamp_case{"FarLeftOfZero",
                                 [](int, int) {
                                     // The mirror case: the left edge is the smallest 32-bit
                                     // value, so subtracting from it would overflow. The 200 pixel
                                     // width must survive the move to 0.
                                     return window_rect{
                                         std::numeric_limits<std::int32_t>::min(), 0,
                                         std::numeric_limits<std::int32_t>::min() + 200, 200};
                                 },
                                 [](int, int) {
                                     return window_rect{0, 0, 200, 200};
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

struct layout_case
{
    const char* name;
    size_2D size;
    // When true, the size's width becomes the picture's height: {64, 400} is shown 400 wide and 64
    // high.
    bool transposed;
    bool vertical_bar;
    bool horizontal_bar;
    // The window's rectangle after creation, from the scroll-bar extent.
    // The window's rectangle after creation, from the scroll-bar extent and the width and
    // height of the window's frame with its client edge.
    window_rect (*expected)(int bar, int frame_w, int frame_h);
};

void PrintTo(const layout_case& c, std::ostream* os)
{
    *os << c.name;
}

class RailWinLayoutTest : public RailWinTest, public ::testing::WithParamInterface<layout_case>
{
};

// Catches scroll bars shown for an image that fits, missing where it does not, and a window
// not shrunk to the one bar it needs; the new window starts in the fitted view.
TEST_P(RailWinLayoutTest, ShowsTheBarsTheImageNeeds)
{
    const layout_case& c = GetParam();
    RailWin* w = make_window(c.size, c.transposed, {0, 0, 300, 200});
    // isHidden() tells whether the bar itself was hidden, whereas isVisible() would also depend on
    // its parents being shown.
    EXPECT_EQ(!w->vertical_bar()->isHidden(), c.vertical_bar);
    EXPECT_EQ(!w->horizontal_bar()->isHidden(), c.horizontal_bar);
    // The frame's margins are read from the created window because they depend on the platform.
    // The 4 added below is the client edge, 2 pixels on both sides.
    const QMargins m = w->windowHandle()->frameMargins();
    EXPECT_EQ(w->window_rectangle(),
              c.expected(bar_extent(w), m.left() + m.right() + 4, m.top() + m.bottom() + 4));
    // The fit zoom depends on the width alone: a client 296 wide showing an image 400 wide gives
    // 0.74. The height plays no part, so a fitted tall image can still reach below the client
    // area.
    EXPECT_DOUBLE_EQ(w->fit_zoom(), w->client()->width() * 1.0 / w->image_size().width);
    EXPECT_DOUBLE_EQ(w->zoom(), w->fit_zoom());
    EXPECT_DOUBLE_EQ(w->displayed_view().zoom_x, w->fit_zoom());
    EXPECT_EQ(w->pan_x(), 0);
    EXPECT_EQ(w->pan_y(), 0);
}

// The client edge is 2 pixels on each side.
INSTANTIATE_TEST_SUITE_P(
    Images, RailWinLayoutTest,
    ::testing::Values(layout_case{"Fits",
                                  {64, 96},
                                  true,
                                  false,
                                  false,
                                  [](int, int, int) {
                                      // The picture is 96 x 64 and fits without bars, and the
                                      // window keeps the size it was given: it does not shrink
                                      // around a small image.
                                      return window_rect{0, 0, 300, 200};
                                  }},
                      layout_case{"Wide",
                                  {64, 400},
                                  true,
                                  false,
                                  true,
                                  [](int bar, int, int fh) {
                                      // Shown 400 x 64, so only the horizontal bar is needed. The
                                      // height shrinks to exactly the 64 image rows, the frame and
                                      // the bar, while the width stays 300.
                                      return window_rect{0, 0, 300, 64 + fh + bar};
                                  }},
                      layout_case{"Tall",
                                  {96, 400},
                                  false,
                                  true,
                                  false,
                                  [](int bar, int fw, int) {
                                      // Shown 96 x 400, so only the vertical bar is needed and it
                                      // is now the width that shrinks, to 96 columns plus frame
                                      // and bar.
                                      return window_rect{0, 0, 96 + fw + bar, 200};
                                  }},
                      layout_case{"Both",
                                  {400, 400},
                                  false,
                                  true,
                                  true,
                                  [](int, int, int) {
                                      // With both bars needed neither side has spare room, so the
                                      // rectangle stays as given.
                                      return window_rect{0, 0, 300, 200};
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches an image size that keeps the grid's orientation, or a zero side that would make a
// display buffer without pixels.
TEST_F(RailWinTest, SizeFollowsTheOrientationChosenBeforeCreation)
{
    RailWin* w = new RailWin;
    keep(w);
    w->set_size({512, 2304});
    w->set_transposed(1);
    EXPECT_EQ(w->image_size(), (size_2D{2304, 512}));
    // The image size is swapped but the grid is not: it stays in the untransposed layout and is
    // turned only when put into the display buffer.
    EXPECT_EQ(w->grid().width(), 512u);
    // A second call with the same value changes nothing: the argument sets the orientation and
    // does not toggle it, unlike cmd_transpose.
    w->set_transposed(1);
    EXPECT_EQ(w->image_size(), (size_2D{2304, 512}));
    w->set_transposed(0);
    EXPECT_EQ(w->image_size(), (size_2D{512, 2304}));
    // The sides are taken one by one: the zero width leaves the earlier 512 in place, while the
    // height of 700 is accepted.
    w->set_size({0, 700});
    EXPECT_EQ(w->image_size(), (size_2D{512, 700}));
    ASSERT_TRUE(w->Create(nullptr, QStringLiteral("Rail"), overlapped_window, {0, 0, 300, 200},
                          nullptr, 0, 0, nullptr));
    // A window that already exists refuses a second Create and returns false.
    EXPECT_FALSE(w->Create(nullptr, QStringLiteral("Rail"), overlapped_window, {0, 0, 300, 200},
                           nullptr, 0, 0, nullptr));
    // After creation both setters are ignored. The display buffer already has its side, the larger
    // of 512 and 700, and a new size would no longer match it.
    w->set_size({64, 64});
    w->set_transposed(1);
    EXPECT_EQ(w->image_size(), (size_2D{512, 700}));
    EXPECT_FALSE(w->transposed());
    EXPECT_EQ(w->display_buffer().width(), 700u);
}

// Catches a resize that does not lay the window out again: bars for the new size, the fit
// zoom of the new client width, and the view switched as by the fit command.
TEST_F(RailWinTest, ResizeLaysTheWindowOutAgain)
{
    RailWin* w = small_window();
    ASSERT_TRUE(w->vertical_bar()->isHidden());
    const double fitted = w->zoom();
    // Too small for the 96 x 64 picture in both directions, so both bars appear. The resize also
    // switches the view as cmd_fit does, here from the fitted view a new window starts in to 1:1.
    w->resize(80, 60);
    EXPECT_FALSE(w->vertical_bar()->isHidden());
    EXPECT_FALSE(w->horizontal_bar()->isHidden());
    EXPECT_DOUBLE_EQ(w->fit_zoom(), w->client()->width() * 1.0 / 96);
    EXPECT_NE(w->zoom(), fitted);
    EXPECT_DOUBLE_EQ(w->zoom(), 1.0);
    // The second resize switches back, so the window ends in the fitted view, now with the fit
    // zoom of the larger client.
    w->resize(300, 200);
    EXPECT_TRUE(w->vertical_bar()->isHidden());
    EXPECT_TRUE(w->horizontal_bar()->isHidden());
    EXPECT_DOUBLE_EQ(w->zoom(), w->fit_zoom());
}

// Catches a grid with lines in the wrong rows, columns or value, and a display that does not
// start with it, transposed, over a buffer side of the larger dimension.
TEST_F(RailWinTest, ShowsTheGridFirst)
{
    // Clears the log before the window is made, so that the search at the end sees only calls made
    // from here on.
    imaging::sim::clear_call_log();
    RailWin* w = station_window();
    const mem_2D_buf& grid = w->grid();
    ASSERT_EQ(grid.width(), 512u);
    ASSERT_EQ(grid.height(), 2304u);
    for (std::uint32_t row = 0; row < 2304; ++row) {
        // The offset has to be signed: an unsigned difference would wrap for the rows above the
        // middle, and since 2^32 is no multiple of 96 the remainders there would be wrong.
        const int offset = static_cast<int>(row) - 1152;
        for (std::uint32_t x = 0; x < 512; ++x) {
            // Distances are counted from the middle row 1152, which is drawn over the full 512
            // pixels. Row 1248 is 96 away and gets 128 pixels; row 1440 is 288 away and gets 256.
            // Row 0 is -1152 away, a multiple of both steps, so it has a 256 pixel line too.
            const bool line =
                row == 1152 || (offset % 96 == 0 && x < 128) || (offset % 288 == 0 && x < 256);
            ASSERT_EQ(pixel(grid, x, row), line ? 85 : 0) << "row " << row << " column " << x;
        }
    }
    EXPECT_EQ(w->image_size(), (size_2D{2304, 512}));
    const mil_buf& buffer = w->display_buffer();
    ASSERT_TRUE(buffer.valid());
    ASSERT_EQ(buffer.width(), 2304u);
    ASSERT_EQ(buffer.height(), 2304u);
    // The steps of 7 and 3 only sample the more than five million pixels, to keep the test quick.
    for (std::uint32_t y = 0; y < 2304; y += 7) {
        for (std::uint32_t x = 0; x < 2304; x += 3) {
            // The grid is put in transposed, so buffer column x holds grid row x and its 512
            // columns fill buffer rows 0 to 511. Below them the square buffer has nothing to show
            // and holds 128.
            const int expected = y < 512 ? pixel(grid, y, x) : 128;
            ASSERT_EQ(pixel(buffer, x, y), expected) << x << "," << y;
        }
    }
    // The buffer was cleared to 192 before anything was put into it.
    bool cleared = false;
    // Only calls before the first disp_select count. The clear to 192 cannot be read from the
    // finished buffer, where the uncovered part holds 128, so the log is the one place that shows
    // it.
    for (const imaging::sim::call_record& r : imaging::sim::call_log()) {
        if (r.op == "disp_select") {
            break;
        }
        const std::vector<std::int64_t> clear_192{static_cast<std::int64_t>(buffer.mil_id()), 192};
        cleared = cleared || (r.op == "buf_clear" && r.args == clear_192);
    }
    EXPECT_TRUE(cleared);
}

// Catches a grid toggle that is not its own inverse, or one that does not change the view.
TEST_F(RailWinTest, GridToggledTwiceGivesTheSameGrab)
{
    RailWin* w = small_window();
    // Setting an image replaces the grid a new window starts with, so the first toggle below
    // switches the grid on.
    w->set_image(tagged_image({64, 96}));
    const QImage before = client_grab(w);
    w->on_command(RailWin::cmd_grid);
    EXPECT_TRUE(w->grid_on());
    EXPECT_NE(client_grab(w), before);
    w->on_command(RailWin::cmd_grid);
    EXPECT_FALSE(w->grid_on());
    EXPECT_EQ(client_grab(w), before);
}

// Catches zoom limits off by a step, and a display left at a zoom the window does not hold.
TEST_F(RailWinTest, ZoomStopsAtItsLimits)
{
    RailWin* w = small_window();
    // A new window starts in the fitted view, so one fit command leads to 1:1 and the steps are
    // counted from exactly 1.0.
    w->on_command(RailWin::cmd_fit);
    ASSERT_DOUBLE_EQ(w->zoom(), 1.0);
    // A step multiplies the zoom by 1.2. Fifteen steps give about 15.4, still below the limit; the
    // sixteenth would give about 18.5 and is held at 16.
    for (int step = 1; step <= 16; ++step) {
        w->on_command(RailWin::cmd_zoom_in);
        if (step < 16) {
            ASSERT_LT(w->zoom(), 16.0) << "step " << step;
        }
    }
    EXPECT_DOUBLE_EQ(w->zoom(), 16.0);
    EXPECT_DOUBLE_EQ(w->displayed_view().zoom_x, 16.0);
    // The fit command toggles, so it takes two: the first leaves for the fitted view and the
    // second comes back to 1:1 at zoom 1.0.
    w->on_command(RailWin::cmd_fit);
    w->on_command(RailWin::cmd_fit);
    ASSERT_DOUBLE_EQ(w->zoom(), 1.0);
    // Going down, 25 steps of 1.2 give about 0.0105 and the 26th would give about 0.0087, which is
    // held at 0.01.
    for (int step = 1; step <= 26; ++step) {
        w->on_command(RailWin::cmd_zoom_out);
        if (step < 26) {
            ASSERT_GT(w->zoom(), 0.01) << "step " << step;
        }
    }
    EXPECT_DOUBLE_EQ(w->zoom(), 0.01);
    EXPECT_DOUBLE_EQ(w->displayed_view().zoom_y, 0.01);
}

// Catches a zoom-in that moves the view: only the zoom changes, the display keeps its pan.
TEST_F(RailWinTest, ZoomInKeepsTheDisplayPan)
{
    RailWin* w = station_window();
    w->on_command(RailWin::cmd_fit);
    const double pan = w->displayed_view().pan_x;
    // With a pan of 0 the comparison after the zoom-in would prove nothing, so the wide picture
    // must really be panned, as the centred 1:1 view makes it.
    ASSERT_GT(pan, 0.0);
    w->on_command(RailWin::cmd_zoom_in);
    EXPECT_DOUBLE_EQ(w->displayed_view().zoom_x, 1.2);
    // The zoom is now 1.2 but the display's pan is still the one for 1.0, so after a zoom-in it
    // does not equal pan_x() * zoom().
    EXPECT_DOUBLE_EQ(w->displayed_view().pan_x, pan);
    w->on_command(RailWin::cmd_zoom_out);
    // Zooming out does set the display's pan again, from the window's pan and the new zoom.
    EXPECT_DOUBLE_EQ(w->displayed_view().pan_x, w->pan_x() * w->zoom());
}

// Catches a fit command that is not its own inverse, from either view.
TEST_F(RailWinTest, TwoFitCommandsReturnToTheSameView)
{
    RailWin* w = station_window();
    w->set_image(tagged_image({512, 2304}));
    for (int start = 0; start < 2; ++start) {
        const double zoom = w->zoom();
        const std::int32_t pan_x = w->pan_x();
        const std::int32_t pan_y = w->pan_y();
        const QImage grab = client_grab(w);
        w->on_command(RailWin::cmd_fit);
        // Without this check a fit command that did nothing at all would pass the comparisons
        // below.
        EXPECT_NE(w->zoom(), zoom);
        w->on_command(RailWin::cmd_fit);
        EXPECT_DOUBLE_EQ(w->zoom(), zoom);
        EXPECT_EQ(w->pan_x(), pan_x);
        EXPECT_EQ(w->pan_y(), pan_y);
        EXPECT_EQ(client_grab(w), grab);
        // The second round starts from the 1:1 view.
        w->on_command(RailWin::cmd_fit);
    }
}

// Catches a 1:1 view that is not centred along the track or keeps a transposition the
// operator made.
TEST_F(RailWinTest, OneToOneViewCentresAlongTheTrack)
{
    RailWin* w = station_window();
    // The window was made transposed, so this command turns transposition off; going to the 1:1
    // view has to bring it back.
    w->on_command(RailWin::cmd_transpose);
    ASSERT_FALSE(w->transposed());
    w->on_command(RailWin::cmd_fit);
    EXPECT_DOUBLE_EQ(w->zoom(), 1.0);
    EXPECT_TRUE(w->transposed());
    // The bars run from 0 to 100 whatever the image size, so 50 is the middle.
    EXPECT_EQ(w->horizontal_bar()->value(), 50);
    const int s = 2304;
    const int c = w->client()->width();
    // Half of what does not fit lies on either side: with a client 1000 wide, (2304 - 1000) / 2 =
    // 652 columns are hidden on the left.
    EXPECT_EQ(w->pan_x(), (s - c) / 2);
    EXPECT_DOUBLE_EQ(w->displayed_view().pan_x, w->pan_x());
}

// Catches scroll requests from the bars that do not reach the view, or a bar left where the
// arithmetic did not put it.
TEST_F(RailWinTest, ScrollBarsMoveTheView)
{
    RailWin* w = make_window({400, 1000}, false, {0, 0, 300, 200});
    ASSERT_FALSE(w->vertical_bar()->isHidden());
    w->on_command(RailWin::cmd_fit);
    const int c = w->client()->height();
    // The expected values come from the window's own scroll arithmetic, so this test checks that
    // requests reach it and that its result goes to the bar, the pan and the display, not that the
    // arithmetic is right.
    RailWin::scroll_result r = RailWin::scroll_to(RailWin::sb_thumb_track, 0, 40, 0, 100, 1000, c);
    w->on_vscroll(RailWin::sb_thumb_track, 40);
    EXPECT_EQ(w->vertical_bar()->value(), r.position);
    EXPECT_EQ(w->pan_y(), r.pan);
    EXPECT_DOUBLE_EQ(w->displayed_view().pan_y, r.pan * w->zoom());

    // The bar's own page step goes through the same arithmetic.
    r = RailWin::scroll_to(RailWin::sb_page_down, 40, 0, 0, 100, 1000, c);
    // Acts on the bar as a user's click would, instead of calling on_vscroll, so the connection
    // from the bar to the window is tested too. The scroll starts from position 40, left by the
    // step before.
    w->vertical_bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w->vertical_bar()->value(), r.position);
    EXPECT_EQ(w->pan_y(), r.pan);
    w->vertical_bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w->vertical_bar()->value(), 100);
    // At the end of the bar the last image row sits on the client's bottom edge: a client 196 high
    // gives a pan of 804.
    EXPECT_EQ(w->pan_y(), 1000 - c);
}

// Catches a window that paints the display buffer otherwise than under the display's zoom
// and pan, or not in the buffer's grey values.
TEST_F(RailWinTest, PaintsTheBufferUnderTheDisplaysZoomAndPan)
{
    RailWin* w = make_window({400, 1000}, false, {0, 0, 300, 200});
    mem_2D_buf image;
    image.resize({400, 1000});
    for (std::uint32_t y = 0; y < 1000; ++y) {
        for (std::uint32_t x = 0; x < 400; ++x) {
            // Neighbouring pixels differ by 7 across and 3 down, modulo 251, so a picture shifted
            // by one pixel in either direction does not match.
            image.data()[y * 400 + x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 251);
        }
    }
    w->set_image(image);
    w->on_command(RailWin::cmd_fit);
    // Scrolls away from the start, since a pan of 0 would let a painter that ignores the pan pass.
    w->on_vscroll(RailWin::sb_thumb_position, 40);
    ASSERT_GT(w->pan_y(), 0);
    const mil_buf& buffer = w->display_buffer();
    // The first round checks the 1:1 view and the second the view after one zoom-out, where
    // painting also has to scale.
    for (int zoom_outs = 0; zoom_outs < 2; ++zoom_outs) {
        const imaging::surface_view view = w->displayed_view();
        ASSERT_DOUBLE_EQ(view.pan_y, w->pan_y() * w->zoom());
        const QImage shot = client_grab(w);
        for (int y = 0; y < shot.height(); y += 5) {
            for (int x = 0; x < shot.width(); x += 5) {
                // Turns a client pixel back into a buffer pixel. The pan is in display pixels,
                // already multiplied by the zoom, so it is added before the division: at zoom 1
                // with pan_y 320, client row 5 shows buffer row 325. Positions beyond the 1000 x
                // 1000 buffer are expected as 0 and must not be read from it.
                const double bx = std::floor((x + view.pan_x) / view.zoom_x);
                const double by = std::floor((y + view.pan_y) / view.zoom_y);
                const int expected = bx < 1000 && by < 1000
                                         ? pixel(buffer, static_cast<std::uint32_t>(bx),
                                                 static_cast<std::uint32_t>(by))
                                         : 0;
                ASSERT_EQ(qRed(shot.pixel(x, y)), expected) << x << "," << y;
            }
        }
        w->on_command(RailWin::cmd_zoom_out);
    }
}

// Catches a view panned off an image that fits: nothing to scroll keeps the start.
TEST_F(RailWinTest, NothingToScrollKeepsTheStart)
{
    RailWin* w = small_window();
    w->on_command(RailWin::cmd_fit);
    // Either request would move a larger picture, the first to its end. Here the 96 x 64 picture
    // fits in the client, so pans and bars stay at 0.
    w->on_hscroll(RailWin::sb_bottom, 0);
    w->on_vscroll(RailWin::sb_thumb_position, 70);
    EXPECT_EQ(w->pan_x(), 0);
    EXPECT_EQ(w->pan_y(), 0);
    EXPECT_EQ(w->horizontal_bar()->value(), 0);
    EXPECT_EQ(w->vertical_bar()->value(), 0);
    EXPECT_DOUBLE_EQ(w->displayed_view().pan_x, 0.0);
}

// Catches a fit zoom of 0 for a window without client width (minimised or squeezed), which
// the display would refuse, leaving it at the old zoom.
TEST_F(RailWinTest, NoClientWidthKeepsTheZoomInItsLimits)
{
    RailWin* w = small_window();
    // 3 pixels cannot hold the client edge of 2 on each side, so no client width is left and 0 /
    // 96 would give a fit zoom of 0.
    w->resize(3, 100);
    EXPECT_EQ(w->client()->width(), 0);
    EXPECT_DOUBLE_EQ(w->fit_zoom(), RailWin::zoom_min);
    // A resize switches between the fitted and the 1:1 view, so the fit command is sent only if
    // the window is not already in the fitted one.
    if (w->zoom() != w->fit_zoom()) {
        w->on_command(RailWin::cmd_fit);
    }
    EXPECT_DOUBLE_EQ(w->zoom(), RailWin::zoom_min);
    EXPECT_DOUBLE_EQ(w->displayed_view().zoom_x, RailWin::zoom_min);
}

struct put_case
{
    const char* name;
    size_2D image;
    // True puts image row n into buffer column n, which shows the picture transposed.
    bool rows_as_columns;
    // Extra bytes at the end of each buffer row, so that the pitch is larger than the width.
    std::uint32_t pitch_padding;
};

void PrintTo(const put_case& c, std::ostream* os)
{
    *os << c.name;
}

class RailWinPutTest : public RailWinTest, public ::testing::WithParamInterface<put_case>
{
  protected:
    // The padding is a setting of the simulated library, not of the window, so it would carry over
    // to later tests. It is reset here because this runs even when an assertion ends the test
    // early.
    void TearDown() override
    {
        imaging::sim::set_pitch_padding(0);
        RailWinTest::TearDown();
    }
};

// Catches image pixels put at the wrong place (rows as columns or as rows), cut wrongly to
// the 12 x 12 buffer, or a buffer not cleared to 128 around them.
TEST_P(RailWinPutTest, PutsEveryPixelWhereItBelongs)
{
    const put_case& c = GetParam();
    // Has to come before the window is made, since the display buffer gets its pitch when it is
    // allocated.
    imaging::sim::set_pitch_padding(c.pitch_padding);
    // The buffer is square with the larger side, so 12 x 10 gives 12 x 12.
    RailWin* w = make_window({12, 10}, false, {0, 0, 300, 200});
    const mil_buf& buffer = w->display_buffer();
    ASSERT_EQ(buffer.width(), 12u);
    ASSERT_EQ(buffer.height(), 12u);
    ASSERT_EQ(buffer.pitch(), 12 + c.pitch_padding);
    // The orientation is passed with the call; the window itself is not transposed in any of these
    // cases.
    w->put_image(tagged_image(c.image), c.rows_as_columns);
    for (std::uint32_t by = 0; by < 12; ++by) {
        for (std::uint32_t bx = 0; bx < 12; ++bx) {
            // Rows as columns: buffer column x holds image row x.
            const std::uint32_t row = c.rows_as_columns ? bx : by;
            const std::uint32_t column = c.rows_as_columns ? by : bx;
            // A case of 15 x 4 put as columns fills buffer columns 0 to 3 with its four rows.
            // Image columns 0 to 11 run down the buffer, 12 to 14 are cut off, and buffer columns
            // 4 to 11 keep 128.
            const bool inside = row < c.image.height && column < c.image.width;
            ASSERT_EQ(pixel(buffer, bx, by), inside ? tag(row, column) : 128)
                << "buffer " << bx << "," << by;
        }
    }
}

// The cases cover images beyond the buffer on both sides, on one side and on none, in both
// orientations. With padding 5 the pitch is 17, so code that steps from row to row by the width
// would write to the wrong place.
INSTANTIATE_TEST_SUITE_P(Images, RailWinPutTest,
                         ::testing::Values(put_case{"LargerRows", {16, 14}, false, 0},
                                           put_case{"LargerColumns", {16, 14}, true, 0},
                                           put_case{"SmallerRows", {5, 3}, false, 0},
                                           put_case{"SmallerColumns", {5, 3}, true, 0},
                                           put_case{"WideColumns", {15, 4}, true, 0},
                                           put_case{"TallColumns", {4, 15}, true, 0},
                                           put_case{"PaddedRows", {7, 13}, false, 5},
                                           put_case{"PaddedColumns", {7, 13}, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a transposition that does not swap the shown picture, or that later images do not
// follow.
TEST_F(RailWinTest, TransposeSwapsThePictureAndLaterImagesFollow)
{
    RailWin* w = make_window({12, 10}, false, {0, 0, 300, 200});
    const mem_2D_buf image = tagged_image({12, 10});
    w->set_image(image);
    const std::vector<std::uint8_t> before = buffer_bytes(w->display_buffer());
    w->on_command(RailWin::cmd_transpose);
    EXPECT_TRUE(w->transposed());
    const std::vector<std::uint8_t> after = buffer_bytes(w->display_buffer());
    for (std::uint32_t y = 0; y < 12; ++y) {
        for (std::uint32_t x = 0; x < 12; ++x) {
            // The whole square is mirrored, margin included: the 128s in rows 10 and 11 under the
            // 12 x 10 image move to columns 10 and 11.
            ASSERT_EQ(after[y * 12 + x], before[x * 12 + y]) << x << "," << y;
        }
    }
    // The same untransposed image gives the transposed buffer again, so the orientation is kept in
    // the window and not in the image.
    w->set_image(image);
    EXPECT_EQ(buffer_bytes(w->display_buffer()), after);
}

// Catches an image kept or shown from an image without pixels.
TEST_F(RailWinTest, ImageWithoutPixelsIsIgnored)
{
    RailWin* w = make_window({12, 10}, false, {0, 0, 300, 200});
    w->set_image(tagged_image({12, 10}));
    const std::vector<std::uint8_t> before = buffer_bytes(w->display_buffer());
    w->set_image(mem_2D_buf());
    mem_2D_buf empty;
    // Has rows but no columns, so a check of the height alone would let it through.
    empty.resize({0, 10});
    w->set_image(empty);
    EXPECT_EQ(buffer_bytes(w->display_buffer()), before);
}

// Catches a context menu without the five commands of menu 132, or whose choice does not
// reach the window.
TEST_F(RailWinTest, RightButtonOffersTheFiveCommands)
{
    RailWin* w = small_window();
    std::vector<std::pair<int, QString>> entries;
    // The responder captures this by reference, so changing it later changes what the next menu
    // answers.
    int answer = RailWin::cmd_grid;
    // Stands in for the popup's own loop: it receives the filled menu and returns the chosen
    // command, so the click below comes back without anyone operating a menu.
    RailWin::set_menu_responder([&](QMenu& menu) {
        entries.clear();
        for (QAction* action : menu.actions()) {
            entries.emplace_back(action->data().toInt(), action->text());
        }
        return answer;
    });
    QTest::mouseClick(w->client(), Qt::RightButton, {}, QPoint(20, 20));
    const std::vector<std::pair<int, QString>> expected{{32771, QStringLiteral("Transpose")},
                                                        {32772, QStringLiteral("Zoom in")},
                                                        {32773, QStringLiteral("Zoom out")},
                                                        {32774, QStringLiteral("Fit / 1:1")},
                                                        {32775, QStringLiteral("Grid on/off")}};
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(w->grid_on());
    // 0 stands for a menu closed without a choice. The grid must stay on; running the last command
    // again would switch it off.
    answer = 0;
    QTest::mouseClick(w->client(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(w->grid_on());
    // Emptied so that the check after the left click shows whether the responder ran again.
    entries.clear();
    QTest::mouseClick(w->client(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(entries.empty());
}

// Catches a display or display buffer left allocated in the library after the window went.
TEST_F(RailWinTest, CloseReleasesTheDisplay)
{
    // Done before the count is taken, so that what the factory sets up is not mistaken for
    // something the window left behind.
    mil_factory_token().create_default();
    const std::size_t before = imaging::sim::live_objects();
    RailWin* w = small_window();
    // The two objects are the display and its buffer.
    EXPECT_EQ(imaging::sim::live_objects(), before + 2);
    QPointer<RailWin> alive(w);
    w->close();
    EXPECT_FALSE(w->created());
    // The library objects must be gone as soon as close() returns, while the widget itself is
    // deleted only when the pending deletions run. The QPointer turns null at that moment.
    EXPECT_EQ(imaging::sim::live_objects(), before);
    flush_deletions();
    EXPECT_EQ(alive, nullptr);
}

// Catches a placement not saved when the window goes, or not restored by the next window.
TEST_F(RailWinTest, ComesBackWhereTheOperatorLeftIt)
{
    RailWin* first = small_window();
    first->setGeometry(40, 50, 360, 250);
    const window_rect left_at = first->window_rectangle();
    // setGeometry() leaves out the window frame, but window_rectangle() includes it. Saved
    // placements are compared with the latter, so this checks that both mean the same outer
    // rectangle.
    ASSERT_EQ(left_at.width(), first->frameGeometry().width());
    first->close();
    flush_deletions();
    std::optional<window_placement> saved = window_placement::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->normal, left_at);
    EXPECT_EQ(saved->show_command, window_placement::show_normal);

    // Asks for a different rectangle, so the window can be at left_at only if the saved placement
    // overrode the one passed in.
    RailWin* second = small_window({0, 0, 200, 150});
    EXPECT_EQ(second->window_rectangle(), left_at);
    second->setGeometry(60, 70, 300, 200);
    const window_rect moved_to = second->window_rectangle();
    // The other way for a window to go: it has to save the placement as close() does, here after
    // the window was moved again.
    second->close_and_delete();
    saved = window_placement::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->normal, moved_to);
}

struct placement_case
{
    const char* name;
    window_rect (*saved)(int w, int h);
    // True means the saved rectangle is restored exactly, false that it is ignored as a whole in
    // favour of the one given to Create. Nothing in between, such as a clamped copy, is accepted.
    bool used;
};

void PrintTo(const placement_case& c, std::ostream* os)
{
    *os << c.name;
}

class RailWinPlacementTest : public RailWinTest,
                             public ::testing::WithParamInterface<placement_case>
{
};

// Catches a saved rectangle that would put the window where the operator cannot see it
// (empty, inverted, on a monitor that is gone), one larger than the screen (a damaged record
// asking for millions of pixels, or edges whose difference overflows), and one on the screen
// that is not restored exactly.
TEST_P(RailWinPlacementTest, UsesOnlyAPlacementOnAScreen)
{
    const QRect d = desk();
    window_placement p;
    p.normal = GetParam().saved(d.width(), d.height());
    // Saved before the window is made, because creation reads the record.
    p.save();
    RailWin* w = small_window({10, 20, 310, 220});
    const window_rect fallback{10, 20, 310, 220};
    EXPECT_EQ(w->window_rectangle(), GetParam().used ? p.normal : fallback);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RailWinPlacementTest,
    ::testing::Values(placement_case{"OnScreen",
                                     [](int, int) {
                                         return window_rect{30, 40, 330, 290};
                                     },
                                     true},
                      placement_case{"PartlyOffScreenUnclamped",
                                     [](int w, int) {
                                         // 50 pixels lie left of the screen, yet the rectangle is
                                         // restored as it is. A rectangle passed to Create would
                                         // be moved to 0 instead, as the clamp cases show.
                                         return window_rect{-50, 10, w - 100, 400};
                                     },
                                     true},
                      placement_case{"AsLargeAsTheScreen",
                                     [](int w, int h) {
                                         // The largest size still accepted: exactly the available
                                         // area.
                                         return window_rect{0, 0, w, h};
                                     },
                                     true},
                      placement_case{"WiderThanTheScreen",
                                     [](int w, int) {
                                         // w + 150 wide: most of the screen would be covered, so
                                         // it is the size and not the position that rules it out.
                                         return window_rect{-50, 10, w + 100, 400};
                                     },
                                     false},
                      placement_case{"TallerThanTheScreen",
                                     [](int, int h) {
                                         // h + 1 high, one pixel more than the area, which
                                         // together with the case of exactly h fixes where the
                                         // limit lies.
                                         return window_rect{10, -1, 300, h};
                                     },
                                     false},
                      placement_case{"MillionsOfPixelsWide",
                                     [](int, int) {
                                         return window_rect{0, 0, 4'000'000, 300};
                                     },
                                     false},
                      placement_case{"WidestEdges",
                                     [](int, int) {
                                         // The width of 2^32 - 1 would wrap to -1 in 32 bits and
                                         // slip past a check that only asks whether it exceeds the
                                         // screen.
                                         return window_rect{
                                             std::numeric_limits<std::int32_t>::min(), 0,
                                             std::numeric_limits<std::int32_t>::max(), 300};
                                     },
                                     false},
                      placement_case{"TallestEdges",
                                     [](int, int) {
                                         return window_rect{
                                             0, std::numeric_limits<std::int32_t>::min(), 300,
                                             std::numeric_limits<std::int32_t>::max()};
                                     },
                                     false},
                      placement_case{"BeyondEveryScreen",
                                     [](int w, int h) {
                                         // An ordinary 400 x 300 window, refused for its position
                                         // alone.
                                         return window_rect{w + 5000, h, w + 5400, h + 300};
                                     },
                                     false},
                      placement_case{"AboveEveryScreen",
                                     [](int, int) {
                                         return window_rect{0, -900, 300, -600};
                                     },
                                     false},
                      placement_case{"Empty",
                                     [](int, int) {
                                         // Left equals right, so the width is 0 although the
                                         // height is 290.
                                         return window_rect{10, 10, 10, 300};
                                     },
                                     false},
                      placement_case{"Inverted",
                                     [](int, int) {
                                         // Refused here, whereas an inverted rectangle passed to
                                         // Create has its edges exchanged and is used.
                                         return window_rect{300, 300, 10, 10};
                                     },
                                     false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
