#include "station/acquisition/positions/pos_hyster.h"

#include <algorithm>
#include <utility>

#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/trigger/camera_trigger_2.h"

namespace {

// Position arithmetic wraps around in 32 bits instead of overflowing.
std::int32_t plus(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t minus(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The encoder position from a fresh sample; false when a counter could not be read, since a
// read that fails gives 3 in place of the count and would look like a jump of the vehicle.
bool read_position(std::uint32_t* sum, std::int32_t& position)
{
    camera_trigger_2 trigger;
    counter_sample sample;
    trigger.clear_sample(sample);
    if (!trigger.read_counters(sample))
        return false;
    position = trigger.encoder_position(sample, sum);
    return true;
}

line_segment dead_band_around(std::int32_t position)
{
    line_segment window(position);
    window.resize_around_centre(PosHyster::dead_band);
    return window;
}

} // namespace

PosHyster::PosHyster() : window_(dead_band_around(0)) {}

line_segment PosHyster::update(std::uint32_t* sum, std::uint32_t line_count)
{
    std::int32_t position = 0;
    if (!read_position(sum, position))
        return {};
    return take_position(position, line_count);
}

bool PosHyster::poll_direction()
{
    std::uint32_t sum = 0;
    std::int32_t position = 0;
    if (!read_position(&sum, position) || !tracker_)
        return true;
    return tracker_->update_position(position);
}

line_segment PosHyster::take_position(std::int32_t p, std::uint32_t line_count)
{
    if (line_count != no_line_count) {
        anchor_line_ = static_cast<std::int32_t>(line_count);
        anchor_position_ = p;
    }
    if (window_.contains(p))
        return {};
    const bool forward = !window_.is_before(p);
    const bool same_direction = tracker_ ? tracker_->update_position(p) : true;

    const std::int32_t half = dead_band / 2;
    std::int32_t a = forward ? plus(safe_, 1) : plus(p, half);
    std::int32_t b = forward ? minus(p, half) : minus(safe_, 1);
    if (!same_direction && a > b)
        std::swap(a, b);

    // A line is counted back from the anchor, one line per encoder position.
    const std::int32_t al = anchor_line_;
    const std::int32_t ap = anchor_position_;
    line_segment range;
    if (forward && ap > a) {
        range.set_first(std::max(minus(al, minus(ap, a)), 0));
        const bool b_passed = ap > b;
        range.set_last(b_passed ? minus(al, minus(ap, b)) : al);
        safe_ = b_passed ? b : ap;
    } else if (!forward && ap < b) {
        range.set_first(std::max(minus(al, minus(b, ap)), 0));
        const bool a_passed = ap < a;
        range.set_last(a_passed ? minus(al, minus(a, ap)) : al);
        safe_ = a_passed ? a : ap;
    }
    if (!range.is_point())
        window_ = dead_band_around(p);
    return range;
}

void PosHyster::reset()
{
    anchor_line_ = 0;
    anchor_position_ = 0;
    window_ = dead_band_around(0);
    safe_ = 0;
}
