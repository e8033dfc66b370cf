/*
 * Composes the picture for the rail window: a ruler redrawn with each new size, and the image laid
 * over it. set_size fixes the size that the ruler and show_image share, so it comes before the
 * first image. The window can delete itself, so the pointer to it is cleared through forget_window
 * and tested for null before use.
 */
#include "station/ui/raildisplay/rail_frame.h"

#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/_matrix_2D.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/raildisplay/RailWin.h"

namespace {

constexpr std::uint8_t inch_mark = 255;
constexpr std::uint8_t half_inch_mark = 175;
constexpr std::uint8_t foot_mark = 144; // every 12 inches, the centre included
constexpr std::uint8_t three_inch_mark = 96;
constexpr std::uint8_t centre_marker = 128;
constexpr std::uint32_t image_title = 126;

// Rows outside the image are left out, so a ruler never writes past a short image.
void mark_row(mem_2D_buf& image, std::int64_t row, std::uint8_t value)
{
    if (row >= 0 && row < image.height()) {
        image.fill_row(static_cast<std::uint32_t>(row), value);
    }
}

} // namespace

rail_frame::rail_frame() : window_(new RailWin)
{
    window_->set_owner(this);
}

rail_frame::~rail_frame()
{
    if (window_ != nullptr && !window_->has_window()) {
        RailWin* w = window_;
        // Cleared before the delete, so that a call back to forget_window finds nothing to match.
        window_ = nullptr;
        delete w;
    } else if (window_ != nullptr) {
        // The window outlives the frame only when nobody closed it; it must not call back.
        window_->set_owner(nullptr);
    }
}

void rail_frame::set_size(size_2D size)
{
    size_ = size;
    if (window_ != nullptr) {
        window_->set_size(size);
    }
    draw_ruler();
}

void rail_frame::draw_ruler()
{
    background_.resize(size_);
    if (!background_.valid()) {
        return;
    }
    const std::int64_t w = size_.width;
    const std::int64_t h = size_.height;
    const std::int64_t lines = encoder_settings::global().lines_per_inch();
    // Without a positive line count the division below has no meaning; the background then gets
    // neither marks nor wedge.
    if (lines <= 0) {
        return;
    }
    const std::int64_t c = h / 2;
    // Enough steps to reach the top row: with h = 1000 and lines = 100, c is 500 and n is 6, so k
    // = 5 marks row 0, while row 1000 is dropped by mark_row.
    const std::int64_t n = c / lines + 1;
    for (std::int64_t k = 0; k < n; ++k) {
        mark_row(background_, c - k * lines, inch_mark);
        mark_row(background_, c + k * lines, inch_mark);
        mark_row(background_, c - k * lines + lines / 2, half_inch_mark);
        mark_row(background_, c + k * lines + lines / 2, half_inch_mark);
        if (k % 3 == 0) {
            // k is a multiple of 3 here, so k % 4 == 0 picks the multiples of 12: 0 and 12 get
            // 144, while 3, 6 and 9 get 96.
            const std::uint8_t v = k % 4 == 0 ? foot_mark : three_inch_mark;
            mark_row(background_, c - k * lines + 1, v);
            mark_row(background_, c + k * lines - 1, v);
            mark_row(background_, c + k * lines + 1, v);
        }
    }
    // A wedge at the right edge that points at the centre row.
    std::uint8_t* data = background_.data();
    for (std::int64_t i = 1; i <= 9; ++i) {
        for (std::int64_t row : {c + i, c - i}) {
            if (row < 0 || row >= h) {
                continue;
            }
            // With w = 512, i = 1 fills columns 503 to 511 and i = 9 only 511. The lower bound of
            // 0 keeps a narrow image from being written before its row.
            for (std::int64_t x = std::max<std::int64_t>(w - 10 + i, 0); x < w; ++x) {
                data[row * w + x] = centre_marker;
            }
        }
    }
}

void rail_frame::set_transposed(std::uint8_t flag)
{
    if (window_ != nullptr) {
        window_->set_transposed(flag);
    }
}

bool rail_frame::create_window(const char* class_name, const QString& title, std::uint32_t style,
                               const window_rect& rect, QWidget* parent, std::uint32_t menu,
                               std::uint32_t ex_style, void* context)
{
    if (window_ == nullptr) {
        return false;
    }
    return window_->Create(class_name, title, style, rect, parent, menu, ex_style, context);
}

void rail_frame::show_image(const _matrix_2D& image, std::uint32_t id)
{
    if (window_ == nullptr) {
        return;
    }
    // A new buffer for each image keeps the ruler in background_ unspoilt for the next one.
    mem_2D_buf shown;
    shown.resize(size_);
    shown.paste_or_copy(background_, false);
    // The image covers the ruler wherever both have pixels.
    shown.paste_or_copy(image, false);
    window_->setWindowTitle(dialog_texts::format(image_title, {std::uint64_t{id}}));
    window_->set_image(shown);
}

void rail_frame::close_window()
{
    RailWin* w = window_;
    if (w == nullptr) {
        return;
    }
    window_ = nullptr;
    if (w->has_window()) {
        // Detached first, because the window's deletion may wait for the event loop and this frame
        // may be gone by then.
        w->set_owner(nullptr);
        w->close_and_delete();
    } else {
        delete w;
    }
}

void rail_frame::forget_window(RailWin* window)
{
    if (window_ == window) {
        window_ = nullptr;
    }
}
