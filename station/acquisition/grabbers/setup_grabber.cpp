/*
 * Keeps one still image of 128-line strips and overwrites them in turn. The constructor fixes the
 * strip count from the settings, add_frame pastes at next_strip_ and moves on, and extract copies
 * out the whole image. The readiness checks answer true because no cut depends on a position.
 */
#include "station/acquisition/grabbers/setup_grabber.h"

#include <algorithm>

#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

constexpr std::uint32_t image_width = 512;
constexpr std::uint32_t strip_lines = 128;

std::uint32_t strips_of(const encoder_settings& settings)
{
    const std::int32_t lines = settings.image_lines();
    // Rounds down to whole strips: 1000 lines give 7 strips, 896 rows; fewer than 128, or a
    // negative count, give 1.
    return std::max<std::uint32_t>(lines > 0 ? static_cast<std::uint32_t>(lines) / strip_lines : 0,
                                   1);
}

} // namespace

setup_grabber::setup_grabber() : strips_(strips_of(encoder_settings::global()))
{
    image_.resize({image_width, strips_ * strip_lines});
}

void setup_grabber::positions(std::uint32_t*, std::uint32_t* last)
{
    *last = strips_ * strip_lines;
}

void setup_grabber::reset()
{
    image_.fill(128);
}

void setup_grabber::add_frame(const _matrix_2D& frame)
{
    if (!frame.valid()) {
        return;
    }
    image_.paste_at_row(frame, static_cast<std::int32_t>(next_strip_ * strip_lines));
    // With 7 strips, strip 6 is pasted at row 768 and the next frame goes back to row 0.
    next_strip_ = (next_strip_ + 1) % strips_;
}

bool setup_grabber::extract(std::uint32_t, mem_buf_proxy* image, std::uint32_t*)
{
    if (image != nullptr) {
        image->copy_from(image_);
    }
    return true;
}

std::uint32_t setup_grabber::frame_count()
{
    return 0;
}

void setup_grabber::poll_position() {}

bool setup_grabber::still_available(std::uint32_t)
{
    return true;
}

bool setup_grabber::range_ready(std::uint32_t, std::int32_t)
{
    return true;
}

VTracker* setup_grabber::tracker()
{
    return nullptr;
}

void setup_grabber::set_ppi(std::uint32_t) {}
