/*
 * Shows one grey image in a top-level window with zoom, pan, transposition, a grid overlay and a
 * context menu. Size and orientation must be set before Create, which places the window, measures
 * its frame, lays out the bars and then allocates the display. An image goes through set_image,
 * where the grid is mixed in, and put_image into the display buffer; the imaging library hands the
 * result to display_area, which paints it. Scroll, menu and resize events change zoom_ and the
 * pans, and update_view passes these on. busy_ keeps layout and scrolling from re-entering, and
 * created_ marks the time the display exists.
 */
#include "station/ui/raildisplay/RailWin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <qdrawutil.h>

#include "platform/imaging/display_surface.h"
#include "platform/imaging/imaging.h"
#include "platform/ui/frame_tracker.h"
#include "station/acquisition/mil/mil_factory.h"
#include "station/acquisition/mil/mil_factory_token.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/ui/language/language_catalogue.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/raildisplay/rail_frame.h"
#include "station/ui/raildisplay/window_placement.h"

namespace {

// The style bits of an overlapped frame window that have a meaning here.
constexpr std::uint32_t ws_caption = 0x00C00000;
constexpr std::uint32_t ws_sysmenu = 0x00080000;
constexpr std::uint32_t ws_minimizebox = 0x00020000;
constexpr std::uint32_t ws_maximizebox = 0x00010000;
// Whatever the caller asks, the window has a sunken client edge of this width.
constexpr int client_edge = 2;

// The value of the grid's marked rows. set_image XORs them into a copy of the picture, so a pixel
// of 0 under a mark becomes 85 and one of 170 becomes 255.
constexpr std::uint8_t grid_value = 85;
// The grey of the display buffer before a picture has been put into it; cleared_picture below is
// the grey left around a picture smaller than the buffer.
constexpr double cleared_display = 192.0;
constexpr double cleared_picture = 128.0;

// One responder shared by the windows of the process, built on first use. While it is empty,
// on_rbutton_up runs the real menu.
RailWin::menu_responder& responder()
{
    static RailWin::menu_responder r;
    return r;
}

// Shows the display's buffer under its zoom and pan: surface pixel (x, y) shows buffer pixel
// (floor((x + pan_x) / zoom_x), floor((y + pan_y) / zoom_y)); outside the buffer it is black.
class display_area : public QWidget, public imaging::display_surface
{
  public:
    explicit display_area(QWidget* parent) : QWidget(parent)
    {
        // Qt then leaves out erasing the background, so paintEvent has to cover the whole widget;
        // it does so by drawing an image of the widget's full size.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void refresh(const imaging::surface_image& image, const imaging::surface_view& view) override
    {
        // The library's pixels are ours only during the call.
        picture_ = QImage(static_cast<int>(image.width), static_cast<int>(image.height),
                          QImage::Format_Grayscale8);
        // Copied row by row because the two strides can differ: QImage pads its rows to 4 bytes,
        // so a picture 510 wide has rows of 512 here, whatever image.pitch is.
        for (std::uint32_t y = 0; y < image.height; ++y) {
            std::memcpy(picture_.scanLine(static_cast<int>(y)), image.data + y * image.pitch,
                        image.width);
        }
        view_ = view;
        update();
    }

    imaging::surface_view view() const { return view_; }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage out(size(), QImage::Format_Grayscale8);
        out.fill(0);
        if (!picture_.isNull() && view_.zoom_x > 0.0 && view_.zoom_y > 0.0) {
            // The source column of a surface column is the same for the whole picture, so it is
            // worked out once; -1 marks a column outside it. With zoom 2 and pan 10, surface
            // column 5 shows floor(15 / 2) = 7.
            std::vector<int> columns(static_cast<std::size_t>(out.width()));
            for (int x = 0; x < out.width(); ++x) {
                double bx = std::floor((x + view_.pan_x) / view_.zoom_x);
                // The range is tested on the double, before the conversion: converting a value
                // that an int cannot hold is undefined.
                columns[x] = bx >= 0.0 && bx < picture_.width() ? static_cast<int>(bx) : -1;
            }
            for (int y = 0; y < out.height(); ++y) {
                double by = std::floor((y + view_.pan_y) / view_.zoom_y);
                if (by < 0.0 || by >= picture_.height()) {
                    continue;
                }
                const uchar* src = picture_.constScanLine(static_cast<int>(by));
                uchar* dst = out.scanLine(y);
                for (int x = 0; x < out.width(); ++x) {
                    if (columns[x] >= 0) {
                        dst[x] = src[columns[x]];
                    }
                }
            }
        }
        QPainter painter(this);
        painter.drawImage(0, 0, out);
    }

  private:
    // Null until the first refresh, and painted as plain black until then.
    QImage picture_;
    imaging::surface_view view_{1.0, 1.0, 0.0, 0.0};
};

// Takes the text from the current catalogue, or from a default-constructed one when none is
// current, so the menu can be built in both cases.
std::string menu_text(std::uint32_t menu, std::uint32_t command)
{
    dialog_texts::catalogue_handle handle = dialog_texts::current();
    if (handle) {
        return handle->source.catalogue().menu_text(menu, command);
    }
    static const language_catalogue english;
    return english.menu_text(menu, command);
}

window_rect normalised(const window_rect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

window_rect rect_of(const QRect& r)
{
    // The right and bottom edges are exclusive here, while QRect::right() is left + width - 1. For
    // left 10 and width 100 this gives 110, where QRect::right() would give 109 and lose a pixel
    // at each conversion.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Qt's geometry is int: an extent beyond it is cut, never wrapped.
int to_int(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Keeps one extent of the rectangle inside [low, high): too long, it takes the whole range;
// past either end, it is moved back in. The moved edge lies between low and high, so it fits.
void clamp_extent(std::int32_t& first, std::int32_t& last, std::int32_t low, std::int32_t high)
{
    // Worked out in 64 bits, since the difference of two 32-bit edges can overflow. In the range 0
    // to 1000, 900..1200 has the extent 300 and is moved to 700..1000; 100..1500 is too long and
    // becomes 0..1000.
    const std::int64_t extent = std::int64_t{last} - first;
    if (extent > std::int64_t{high} - low) {
        first = low;
        last = high;
    } else if (last > high) {
        first = static_cast<std::int32_t>(high - extent);
        last = high;
    } else if (first < low) {
        last = static_cast<std::int32_t>(low + extent);
        first = low;
    }
}

// A saved rectangle is used only where the operator can still reach the window, and only when
// it is no larger than the screens it would lie on: a damaged record must not ask for a window
// (and a backing store) of millions of pixels.
bool usable_placement(const window_rect& r)
{
    // The bounding rectangle of the screens the saved window touches, empty if it touches none.
    // With two screens of 1920 side by side, a window 3000 wide lying across both passes and one
    // 4000 wide does not.
    std::optional<window_rect> touched;
    for (QScreen* screen : QGuiApplication::screens()) {
        const window_rect s = rect_of(screen->geometry());
        if (s.intersects(r)) {
            touched = touched ? touched->united(s) : s;
        }
    }
    return touched && r.width() <= touched->width() && r.height() <= touched->height();
}

} // namespace

RailWin::RailWin() : QWidget(nullptr, Qt::Window)
{
    // An accepted close makes Qt delete the window later from the event loop, so a RailWin has to
    // be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    client_ = new display_area(this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* bar : {vbar_, hbar_}) {
        const bool vertical = bar == vbar_;
        bar->setRange(scroll_min, scroll_max);
        bar->setSingleStep(1);
        bar->setPageStep(0);
        bar->hide();
        // The bar has already moved its slider: our arithmetic decides where it goes.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                code = sb_line_up;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = sb_line_down;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = sb_page_up;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = sb_page_down;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = sb_top;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = sb_bottom;
                break;
            case QAbstractSlider::SliderMove:
                code = sb_thumb_track;
                break;
            default:
                return;
            }
            // Qt has moved the slider but not yet the value when this signal comes, and it takes
            // the slider's position as the value afterwards. So the wanted position is read first
            // and the slider then put back; if scroll() returns early because of busy_, the bar
            // stays where it was.
            const int thumb = bar->sliderPosition();
            bar->setSliderPosition(bar->value());
            scroll(vertical, code, thumb);
        });
        // Letting go of the thumb applies its last position, then ends the scroll, which keeps the
        // position and works out the pan for it once more.
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, vertical] {
            scroll(vertical, sb_thumb_position, bar->sliderPosition());
            scroll(vertical, sb_end_scroll, 0);
        });
    }
}

RailWin::~RailWin()
{
    // Covers a window destroyed without having been closed: its placement is still saved. After a
    // close has_window_ is already false.
    if (has_window_) {
        on_destroy();
    }
    release_display();
    // Still set only if the display was not there to release, as when Create was not called or
    // failed; otherwise release_display has told the owner and cleared the pointer.
    if (owner_ != nullptr) {
        owner_->forget_window(this);
    }
}

// The frame is not owned. It is told through forget_window when the display is released or,
// without a display, when the window is destroyed, so it must live until then or be replaced here.
void RailWin::set_owner(rail_frame* frame)
{
    owner_ = frame;
}

// Ignored once the window is created, because the display buffer has its size from then on. The
// size is that of the image as delivered: with the transposed flag set, 1000 x 600 is stored as
// 600 x 1000.
void RailWin::set_size(size_2D size)
{
    if (created_) {
        return;
    }
    image_size_ = size;
    if (initially_transposed_) {
        image_size_ = {image_size_.height, image_size_.width};
    }
    build_grid();
    // layout divides by the width, and the larger extent gives the display buffer's side, so a
    // zero must not stay here.
    if (image_size_.width < 1) {
        image_size_.width = 512;
    }
    if (image_size_.height < 1) {
        image_size_.height = 512;
    }
}

void RailWin::set_transposed(std::uint8_t flag)
{
    if (created_) {
        return;
    }
    // Any non-zero flag counts as 1. The extents are swapped only when the flag changes; otherwise
    // setting the same value twice would turn the size back.
    const std::uint8_t wanted = flag ? 1 : 0;
    if (wanted != initially_transposed_) {
        image_size_ = {image_size_.height, image_size_.width};
    }
    initially_transposed_ = wanted;
    transposed_ = wanted;
}

// Draws horizontal marks at inch distances up and down from the middle row: each inch in a piece a
// quarter of the width, each third inch in a piece half the width, and the middle row itself over
// the full width. With 1000 rows and 96 lines per inch, c is 500 and n is 6, so the inch marks run
// from row 20 to row 980, and rows 212 and 788 are also three-inch marks.
void RailWin::build_grid()
{
    if (grid_.valid() && grid_.width() != 0 && grid_.height() != 0) {
        return;
    }
    const std::uint32_t w = image_size_.width;
    const std::uint32_t h = image_size_.height;
    const std::int64_t lines = encoder_settings::global().lines_per_inch();
    // Besides a failed allocation this stops a line count of zero, which the division for n could
    // not take.
    if (!grid_.resize({w, h}) || lines <= 0) {
        return;
    }
    mem_2D_buf three_inch;
    mem_2D_buf inch;
    three_inch.resize({w / 2, h});
    inch.resize({w / 4, h});
    const std::int64_t c = h / 2;
    const std::int64_t n = c / lines + 1;
    // Marks can fall just outside: with 192 rows and 96 lines per inch, k = 1 gives rows 0 and
    // 192, and 192 is one past the end.
    auto mark = [](mem_2D_buf& image, std::int64_t row) {
        if (row >= 0 && row < image.height()) {
            image.fill_row(static_cast<std::uint32_t>(row), grid_value);
        }
    };
    for (std::int64_t k = 0; k < n; ++k) {
        mark(inch, c + k * lines);
        mark(inch, c - k * lines);
        if (k % 3 == 0) {
            mark(three_inch, c + k * lines);
            mark(three_inch, c - k * lines);
        }
    }
    grid_.paste_if_fits(three_inch, false);
    grid_.paste_if_fits(inch, false);
    mark(grid_, c);
}

bool RailWin::Create(const char*, const QString& title, std::uint32_t style,
                     const window_rect& rect, QWidget* parent, std::uint32_t, std::uint32_t, void*)
{
    // A second call on a window that already exists changes nothing and returns false.
    if (created_ || has_window_) {
        return false;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return false;
    }
    // The caller's rectangle may have its edges swapped and may reach past the desktop, so it is
    // put right first. A usable saved placement then replaces it as it stands.
    window_rect r = normalised(rect);
    const QRect desk = screen->availableGeometry();
    clamp_extent(r.left, r.right, desk.left(), desk.left() + desk.width());
    clamp_extent(r.top, r.bottom, desk.top(), desk.top() + desk.height());
    if (std::optional<window_placement> saved = window_placement::load();
        saved && usable_placement(saved->normal)) {
        r = saved->normal;
    }

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // The caption mask has two bits and both are needed; a plain non-zero test would give a title
    // bar to a style with just one of them.
    if ((style & ws_caption) == ws_caption) {
        flags |= Qt::WindowTitleHint;
    }
    if (style & ws_sysmenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (style & ws_minimizebox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (style & ws_maximizebox) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    setParent(parent, flags);
    setWindowTitle(title);
    // The platform window first: where the platform gives the frame with it, the frame is
    // known before anything is measured. A window manager frames the window only once it is
    // mapped, and on_frame_changed then places it again.
    create();
    frame_ = std::make_unique<frame_tracker>(
        this, [this](QMargins placed_with) { on_frame_changed(placed_with); });
    move_window(r);
    // From here on a frame change is acted on, and closing or destroying the window saves its
    // placement.
    has_window_ = true;

    // The frame and bar sizes must be known before layout, which adds them to the image size.
    measure_frame();
    layout(true);

    mil_factory_token token;
    token.create_default();
    token.get()->alloc_display(display_);
    const size_2D size = image_size_;
    // The buffer is square with the larger extent as its side, so the picture fits in either
    // orientation: 600 x 1000 gets 1000 x 1000.
    const std::uint32_t side = std::max(size.width, size.height);
    display_buffer_.alloc(display_.system(), {side, side}, imaging::type_unsigned_8,
                          imaging::attribute_display_image);
    mil_clear_buffer(display_buffer_.mil_id(), cleared_display);
    imaging::disp_select(display_.mil_id(), display_buffer_.mil_id(),
                         static_cast<display_area*>(client_));

    // layout has already flipped fit_state_ once, before there was a display. This second flip
    // brings it back, and now the chosen zoom and pan reach the display.
    toggle_fit();
    show();
    // Set after show(), so the resize events of showing do not start a layout, and before
    // set_image, which ignores calls until it is set.
    created_ = 1;
    // The grid stands in the window until the first image is set.
    set_image(grid_);
    return true;
}

// The view last handed over with a refresh, not zoom_ and the pans, which may be ahead of it.
imaging::surface_view RailWin::displayed_view() const
{
    return static_cast<const display_area*>(client_)->view();
}

QMargins RailWin::frame_margins() const
{
    // The frame the window was placed with: the outer rectangle then reads back as placed,
    // also in the moment between the window system learning of a new frame and the window
    // being placed again for it.
    return frame_ != nullptr ? frame_->margins() : QMargins();
}

window_rect RailWin::window_rectangle() const
{
    return rect_of(geometry().marginsAdded(frame_margins()));
}

void RailWin::on_frame_changed(QMargins placed_with)
{
    if (!has_window_) {
        return;
    }
    // The outer rectangle stays where it was put; the client gives the frame its room.
    const window_rect outer = rect_of(geometry().marginsAdded(placed_with));
    const QMargins now = frame_margins();
    // Only the difference between the two frames is added, because the measured sizes also contain
    // the client edge. Placed with no margins and now framed by 1, 30, 1 and 1 (left, top, right,
    // bottom), the width grows by 2 and the height by 31.
    frame_width_ += now.left() + now.right() - placed_with.left() - placed_with.right();
    frame_height_ += now.top() + now.bottom() - placed_with.top() - placed_with.bottom();
    // Moving the window brings a resize event, whose layout must not run against a half-changed
    // state; the one below replaces it.
    busy_ = 1;
    move_window(outer);
    busy_ = 0;
    if (created_ && !isMinimized()) {
        // The bars for the client area the frame leaves; the view stays as it was.
        layout(false);
        // layout ends by switching between the fitted and the unscaled view. Switching again
        // returns to the one shown before, with the new fit zoom.
        toggle_fit();
    }
}

window_rect RailWin::client_rectangle() const
{
    // Worked out from the bars' hidden flags, not from the client widget. isHidden() is right even
    // before the window is shown, when isVisible() would be false for both bars and measure_frame
    // would find no difference. With width 800 and a bar of 16, the client is 796 wide without the
    // vertical bar and 780 with it.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int w = width() - 2 * client_edge - (vbar_->isHidden() ? 0 : extent);
    int h = height() - 2 * client_edge - (hbar_->isHidden() ? 0 : extent);
    return {0, 0, std::max(w, 0), std::max(h, 0)};
}

void RailWin::place_children()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const window_rect c = client_rectangle();
    client_->setGeometry(client_edge, client_edge, c.width(), c.height());
    vbar_->setGeometry(client_edge + c.width(), client_edge, extent, c.height());
    hbar_->setGeometry(client_edge, client_edge + c.height(), c.width(), extent);
}

// A change of the bars changes the client rectangle, so the children are placed again at once.
void RailWin::show_bars(bool vertical, bool horizontal)
{
    vbar_->setVisible(vertical);
    hbar_->setVisible(horizontal);
    place_children();
}

void RailWin::move_window(const window_rect& r)
{
    // The rectangle is the outer one; the geometry Qt sets is inside the frame.
    const QMargins m = frame_ != nullptr ? frame_->update() : QMargins();
    // Sums are made in 64 bits and then cut to int, and a frame larger than the rectangle gives a
    // size of 0. With margins 1, 30, 1, 1 (left, top, right, bottom), an outer 800 x 600 at (100,
    // 100) becomes a client of 798 x 569 at (101, 130).
    setGeometry(to_int(std::int64_t{r.left} + m.left()), to_int(std::int64_t{r.top} + m.top()),
                to_int(std::max<std::int64_t>(r.width() - m.left() - m.right(), 0)),
                to_int(std::max<std::int64_t>(r.height() - m.top() - m.bottom(), 0)));
}

// Lays the window out with both bars and with none and takes the differences. It leaves both bars
// hidden. The frame sizes include the sunken client edge: side margins of 1 and an edge of 2 give
// a frame width of 6.
void RailWin::measure_frame()
{
    show_bars(true, true);
    const window_rect with_bars = client_rectangle();
    show_bars(false, false);
    const window_rect without_bars = client_rectangle();
    const window_rect window = window_rectangle();
    vscroll_width_ = static_cast<std::int32_t>(without_bars.width() - with_bars.width());
    hscroll_height_ = static_cast<std::int32_t>(without_bars.height() - with_bars.height());
    frame_width_ = static_cast<std::int32_t>(window.width() - without_bars.width());
    frame_height_ = static_cast<std::int32_t>(window.height() - without_bars.height());
}

// Chooses the bars by comparing the image plus frame with the window, and with resize set also
// trims the window to the image in the direction that needs no bar. Showing bars and moving the
// window can bring resize events that call this again, hence busy_.
void RailWin::layout(bool resize)
{
    if (busy_) {
        return;
    }
    busy_ = 1;
    std::int64_t nw = static_cast<std::int64_t>(image_size_.width) + frame_width_;
    std::int64_t nh = static_cast<std::int64_t>(image_size_.height) + frame_height_;
    const window_rect current = window_rectangle();
    window_rect wanted = current;
    const std::int64_t ww = current.width();
    const std::int64_t wh = current.height();
    // A bar takes room from the other direction, so the second test includes it. With an 800 x 600
    // window, frame 6 x 37 and bars of 16, a 1000 x 500 image needs 553 rows and gets the
    // horizontal bar alone; at 1000 x 560 it needs 613 and gets both.
    if (nw > ww) {
        nh += hscroll_height_;
        if (nh > wh) {
            show_bars(true, true);
        } else {
            show_bars(false, true);
            // The full height is visible, so an old vertical pan would only push the picture out
            // of place.
            pan_y_ = 0;
            vbar_->setValue(scroll_min);
            if (resize) {
                wanted.bottom = static_cast<std::int32_t>(wanted.top + nh);
            }
        }
    } else if (nh > wh) {
        nw += vscroll_width_;
        if (nw > ww) {
            show_bars(true, true);
        } else {
            show_bars(true, false);
            pan_x_ = 0;
            hbar_->setValue(scroll_min);
            if (resize) {
                wanted.right = static_cast<std::int32_t>(wanted.left + nw);
            }
        }
    } else {
        show_bars(false, false);
        pan_x_ = 0;
        pan_y_ = 0;
        vbar_->setValue(scroll_min);
        hbar_->setValue(scroll_min);
    }
    if (resize) {
        move_window(wanted);
        update();
    }
    // Taken from the client area the window has now: before a resize it would fit the image
    // to the old width. A window without client width (minimised, not yet shown) must not
    // give a zoom of 0, which the display refuses.
    fit_zoom_ =
        std::clamp(client_rectangle().width() * 1.0 / image_size_.width, zoom_min, zoom_max);
    // busy_ is still set, so the scroll to the middle in the unscaled branch does nothing here and
    // the pan is left as it is.
    toggle_fit();
    busy_ = 0;
}

// fit_state_ tells what the next call does, not what is shown: non-zero fits the width and clears
// the pans, zero goes to zoom 1 and the starting orientation. Each call flips it.
void RailWin::toggle_fit()
{
    if (fit_state_) {
        zoom_ = fit_zoom_;
        pan_x_ = 0;
        pan_y_ = 0;
        update_view();
    } else {
        zoom_ = 1.0;
        transposed_ = initially_transposed_;
        // Transposing by the menu rewrites the display buffer alone, so the picture is put in
        // again from the kept image to get the starting orientation back.
        set_image(current_image_);
        scroll(false, sb_thumb_position, (scroll_min + scroll_max) / 2);
    }
    fit_state_ = fit_state_ ? 0 : 1;
}

void RailWin::update_view()
{
    if (!display_.is_allocated()) {
        return;
    }
    // The pans are kept in image pixels while the display counts surface pixels. A pan of 100 at
    // zoom 2 is passed as 200, and display_area then shows buffer column 200 / 2 = 100 at its left
    // edge.
    imaging::disp_zoom(display_.mil_id(), zoom_, zoom_);
    imaging::disp_pan(display_.mil_id(), pan_x_ * zoom_, pan_y_ * zoom_);
}

void RailWin::set_image(const _matrix_2D& image)
{
    if (!created_ || !image.valid() || image.width() == 0 || image.height() == 0) {
        return;
    }
    // Kept without the grid, so that switching the grid or the fit can build the picture again;
    // the XOR goes into shown_ alone.
    current_image_.copy_from(image);
    shown_.copy_from(image);
    if (grid_on_) {
        shown_.xor_with(grid_);
    }
    put_image(shown_, transposed_ != 0);
    update_view();
}

void RailWin::put_image(const _matrix_2D& image, bool rows_as_columns)
{
    // The picture is built in a buffer of its own and copied over at the end. on_command passes
    // display_buffer_ itself as the source, and writing straight into it would overwrite rows
    // still to be read.
    mil_buf picture;
    picture.alloc_like(display_buffer_);
    if (!picture.valid() || !image.valid()) {
        picture.free();
        return;
    }
    mil_clear_buffer(picture.mil_id(), cleared_picture);
    const std::uint32_t bw = picture.width();
    const std::uint32_t bh = picture.height();
    const std::uint8_t* pixels = image.data();
    const std::int64_t pitch = image.pitch();
    if (rows_as_columns) {
        // Source row y becomes column y, and what does not fit the buffer is cut. An image 1000
        // wide and 600 high fills 600 columns of 1000 pixels; the other columns of a 1000 x 1000
        // buffer keep the cleared grey.
        const std::uint32_t rows = std::min(image.height(), bw);
        const std::uint32_t n = std::min(image.width(), bh);
        // n is unsigned, so n - 1 would wrap for an empty image; the test on n keeps the loop from
        // starting.
        for (std::uint32_t y = 0; n != 0 && y < rows; ++y) {
            imaging::buf_put_line(picture.mil_id(), y, 0, y, n - 1, pixels + y * pitch);
        }
    } else {
        const std::uint32_t rows = std::min(image.height(), bh);
        const std::uint32_t n = std::min(image.width(), bw);
        for (std::uint32_t y = 0; n != 0 && y < rows; ++y) {
            imaging::buf_put_line(picture.mil_id(), 0, y, n - 1, y, pixels + y * pitch);
        }
    }
    imaging::buf_copy(picture.mil_id(), display_buffer_.mil_id());
    picture.free();
}

// Turns a scroll code into a new bar position and the pan in image pixels that belongs to it. It
// touches no member, so scroll() has to store both results.
RailWin::scroll_result RailWin::scroll_to(int code, int position, int thumb, int low, int high,
                                          double image_extent, double client_extent)
{
    const double s = image_extent;
    const double c = client_extent;
    // The arithmetic below divides by the scrollable extent and the client extent: with
    // nothing to scroll it would divide by zero or run backwards.
    if (!(s > c) || !(c > 0.0)) {
        return {low, 0};
    }
    constexpr double limit = scroll_max;
    // Image pixels per bar unit, and below it the bar units for a line and a page. A step of 0.25
    // gives a line of trunc(4.4999) = 4 units, about one image pixel; with an image twice the
    // client's extent, page is 0.125 and the jump is 8 units.
    const double step = (s - c) / (limit - 1);
    const double page = step / (s / c);
    // Bounded by the bar's range before the conversion, so a tiny step cannot overflow.
    const double range = std::max(high - low, 2);
    const int line =
        static_cast<int>(std::min(std::max(1.0, std::trunc(1.0 / step + 0.4999)), range));
    const int jump =
        static_cast<int>(std::min(std::max(2.0, std::trunc(1.0 / page + 0.499)), range));
    int q = low;
    switch (code) {
    case sb_line_up:
        q = std::max(position - line, low);
        break;
    case sb_line_down:
        q = std::min(position + line, high);
        break;
    case sb_page_up:
        q = std::max(position - jump, low);
        break;
    case sb_page_down:
        q = std::min(position + jump, high);
        break;
    case sb_thumb_position:
    case sb_thumb_track:
        q = std::clamp(thumb, low, high);
        break;
    case sb_top:
        q = low;
        break;
    case sb_bottom:
        q = high;
        break;
    case sb_end_scroll:
        q = position;
        break;
    default:
        q = low;
        break;
    }
    // At the end of the range q equals limit and the pan is s - c, which puts the image's last
    // pixel at the client's far edge. With s = 1500, c = 500 and q at half of limit, the pan is
    // 500.
    return {q, static_cast<std::int32_t>(std::trunc((s - c) * q / limit))};
}

void RailWin::scroll(bool vertical, int code, int position)
{
    if (busy_) {
        return;
    }
    QScrollBar* bar = vertical ? vbar_ : hbar_;
    const window_rect client = client_rectangle();
    // A copy: the packed size's fields must not be bound to references.
    const size_2D size = image_size_;
    const scroll_result r =
        scroll_to(code, bar->value(), position, bar->minimum(), bar->maximum(),
                  vertical ? size.height : size.width, vertical ? client.height() : client.width());
    (vertical ? pan_y_ : pan_x_) = r.pan;
    // setValue does not emit actionTriggered, so this does not come back into scroll().
    bar->setValue(r.position);
    update_view();
}

void RailWin::on_vscroll(int code, int position)
{
    scroll(true, code, position);
}

void RailWin::on_hscroll(int code, int position)
{
    scroll(false, code, position);
}

void RailWin::on_command(int id)
{
    switch (id) {
    case cmd_transpose:
        // Turns what the display buffer holds, grid and grey border included; the buffer is
        // square, so nothing is cut and a second turn restores it. The flag is flipped afterwards
        // so that later images are put in the same way round.
        put_image(display_buffer_, true);
        update_view();
        transposed_ = transposed_ ? 0 : 1;
        break;
    case cmd_zoom_in:
        zoom_ = std::min(zoom_ * zoom_step, zoom_max);
        // Only the zoom: the pan stays where the display has it.
        if (display_.is_allocated()) {
            imaging::disp_zoom(display_.mil_id(), zoom_, zoom_);
        }
        break;
    case cmd_zoom_out:
        zoom_ = std::max(zoom_ / zoom_step, zoom_min);
        // Unlike zooming in, this sends the pan again, scaled by the new zoom.
        update_view();
        break;
    case cmd_fit:
        toggle_fit();
        break;
    case cmd_grid:
        grid_on_ = grid_on_ ? 0 : 1;
        set_image(current_image_);
        break;
    default:
        break;
    }
}

// Answers the context menu of the windows in this process in place of the operator, with a command
// id or 0 for no choice. An empty responder brings the real menu back.
void RailWin::set_menu_responder(menu_responder r)
{
    responder() = std::move(r);
}

void RailWin::on_rbutton_up(QPoint global)
{
    QMenu menu(this);
    for (int id : {cmd_transpose, cmd_zoom_in, cmd_zoom_out, cmd_fit, cmd_grid}) {
        QAction* action = menu.addAction(
            QString::fromStdString(menu_text(context_menu, static_cast<std::uint32_t>(id))));
        action->setData(id);
    }
    // The menu runs an event loop of its own, in which this window may be deleted. The pointer
    // then turns null, and no member may be touched afterwards.
    QPointer<RailWin> self(this);
    int chosen = 0;
    // Tells close_and_delete that this function is still running on the object.
    ++in_popup_;
    if (responder()) {
        chosen = responder()(menu);
    } else if (QAction* action = menu.exec(global)) {
        chosen = action->data().toInt();
    }
    if (self == nullptr) {
        return;
    }
    --in_popup_;
    if (chosen != 0) {
        on_command(chosen);
    }
}

// Outside the popup the object is gone when this returns, so the caller must not use its pointer
// again; inside it the deletion waits for the event loop.
void RailWin::close_and_delete()
{
    QPointer<RailWin> self(this);
    close();
    // Inside the popup's loop this object is still on the stack: the close already asked
    // for a deletion from the event loop.
    if (self != nullptr && in_popup_ == 0) {
        delete this;
    }
}

// Runs once for each created display, from a close or from the destructor, whichever comes first.
void RailWin::release_display()
{
    if (!created_) {
        return;
    }
    // Cleared before anything is freed, so a resize or a new image arriving meanwhile is ignored
    // and a second call returns at once.
    created_ = 0;
    mil_factory_token token;
    token.create_default();
    token.get()->free_display(display_);
    display_buffer_.free();
    if (owner_ != nullptr) {
        rail_frame* owner = owner_;
        // Cleared before the call, so that the destructor does not tell the frame a second time.
        owner_ = nullptr;
        owner->forget_window(this);
    }
}

// Releases the display, then saves the placement while the window still has its geometry. A
// minimised or maximised window is saved with its normal rectangle, so that it comes back at a
// usable size. Clearing has_window_ keeps the destructor from saving again.
void RailWin::on_destroy()
{
    release_display();
    window_placement placement;
    // The outer rectangle, as it is restored.
    placement.normal = isMinimized() || isMaximized()
                           ? rect_of(normalGeometry().marginsAdded(frame_margins()))
                           : window_rectangle();
    placement.show_command = isMinimized()   ? window_placement::show_minimized
                             : isMaximized() ? window_placement::show_maximized
                                             : window_placement::show_normal;
    placement.save();
    has_window_ = false;
}

void RailWin::closeEvent(QCloseEvent* event)
{
    release_display();
    event->accept();
    if (has_window_) {
        on_destroy();
    }
}

void RailWin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place_children();
    // A minimised window has no useful client area to fit to. The layout runs without resizing,
    // since the size just set by the operator or the system has to stand.
    if (created_ && !isMinimized()) {
        layout(false);
    }
}

void RailWin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Draws the sunken edge in the strip that place_children leaves free around the children.
    qDrawShadePanel(&painter, rect(), palette(), true, client_edge);
}

void RailWin::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // display_area does not handle mouse events, so a release over the picture reaches this
        // window too. The window may be gone after the menu, hence the return without touching it.
        on_rbutton_up(event->globalPosition().toPoint());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
