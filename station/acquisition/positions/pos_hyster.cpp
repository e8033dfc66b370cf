#include "station/acquisition/positions/pos_hyster.h"

#include <algorithm>
#include <utility>

#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/positions/wrap32.h"
#include "station/acquisition/trigger/camera_trigger_2.h"

namespace {

constexpr std::int64_t half_band = PosHyster::dead_band / 2;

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

// The unwrapped line count whose low 32 bits are value, at or after the last: the lines
// stored only grow until a reset.
std::int64_t unwrap_count(std::uint32_t value, std::int64_t last)
{
    return last + (value - static_cast<std::uint32_t>(last));
}

} // namespace

PosHyster::PosHyster()
{
    reset();
}

line_segment PosHyster::window() const
{
    return {low_32(window_first_), low_32(window_first_ + dead_band - 1)};
}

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
    if (!read_position(&sum, position))
        return true;
    // Followed here too, so that a stretch without frames is unwrapped as travel.
    position_ = unwrap(static_cast<std::uint32_t>(position), position_);
    return tracker_ ? tracker_->update_position(position) : true;
}

line_segment PosHyster::take_position(std::int32_t position, std::uint32_t line_count)
{
    const std::int64_t p = unwrap(static_cast<std::uint32_t>(position), position_);
    position_ = p;
    if (line_count != no_line_count) {
        anchor_line_ = unwrap_count(line_count, anchor_line_);
        anchor_position_ = p;
    }
    if (p >= window_first_ && p < window_first_ + dead_band)
        return {};
    const bool forward = p >= window_first_;
    const bool same_direction = tracker_ ? tracker_->update_position(position) : true;

    std::int64_t a = forward ? safe_ + 1 : p + half_band;
    std::int64_t b = forward ? p - half_band : safe_ - 1;
    if (!same_direction && a > b)
        std::swap(a, b);

    // A line is counted back from the anchor, one line per encoder position.
    const std::int64_t al = anchor_line_;
    const std::int64_t ap = anchor_position_;
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (forward && ap > a) {
        first = std::max<std::int64_t>(al - (ap - a), 0);
        const bool b_passed = ap > b;
        last = b_passed ? al - (ap - b) : al;
        safe_ = b_passed ? b : ap;
    } else if (!forward && ap < b) {
        first = std::max<std::int64_t>(al - (b - ap), 0);
        const bool a_passed = ap < a;
        last = a_passed ? al - (a - ap) : al;
        safe_ = a_passed ? a : ap;
    }
    if (first != last)
        window_first_ = p - half_band;
    return {low_32(first), low_32(last)};
}

void PosHyster::reset()
{
    position_ = 0;
    anchor_line_ = 0;
    anchor_position_ = 0;
    window_first_ = -half_band;
    safe_ = 0;
}
