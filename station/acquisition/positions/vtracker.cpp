/*
 * Adds up the travelled distance from successive encoder positions and maps a position or host
 * line back to the distance at which it was passed. update_position keeps both ends of the current
 * run, the reversal point and the latest position, and queries read off the straight line through
 * them. Host lines first become encoder positions in position_of_line. Position, direction and
 * step are atomic; the distances are not, so queries using them belong on the feeding thread.
 */
#include "station/acquisition/positions/vtracker.h"

#include <cmath>

#include "station/acquisition/positions/wrap32.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

std::int64_t magnitude(std::int64_t a)
{
    return a < 0 ? -a : a;
}

// The sentinel is mapped before narrowing: the low 32 bits of INT64_MIN are 0, which would pass
// for a real distance.
std::int32_t distance_32(std::int64_t distance)
{
    return distance == VTracker::no_distance_64 ? VTracker::no_distance : low_32(distance);
}

} // namespace

VTracker::VTracker(const VTracker& other)
{
    *this = other;
}

// Atomics have no copy assignment, so members are copied one by one; a new member must be added
// here too.
VTracker& VTracker::operator=(const VTracker& other)
{
    started_ = other.started_;
    position_.store(other.position_.load(relaxed), relaxed);
    distance_ = other.distance_;
    forward_.store(other.forward_.load(relaxed), relaxed);
    reversal_ = other.reversal_;
    ppi_ = other.ppi_;
    step_.store(other.step_.load(relaxed), relaxed);
    return *this;
}

bool VTracker::update_position(std::int32_t p)
{
    const std::int64_t current = position_.load(relaxed);
    const std::int32_t step =
        wrapped_difference(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(current));
    // Comes before the start check, so a first position of 0 leaves the tracker not started.
    if (step == 0)
        return true;
    if (!started_) {
        // The first position counts from 0, as the trigger's counters start there.
        forward_.store(p > 0, relaxed);
        position_.store(p, relaxed);
        distance_ = magnitude(p);
        started_ = true;
        return true;
    }
    const bool increasing = step > 0;
    bool same_direction = true;
    if (increasing != forward_.load(relaxed)) {
        // Taken before position and distance move on: going 120 to 115 with 120 travelled stores
        // {120, 120}, then the distance becomes 125.
        reversal_ = {current, distance_};
        forward_.store(increasing, relaxed);
        same_direction = false;
    }
    distance_ += magnitude(step);
    position_.store(current + step, relaxed);
    return same_direction;
}

std::int64_t VTracker::interpolate_distance_64(std::int64_t x) const
{
    const std::int64_t pc = position_.load(relaxed);
    // Both are 0 until a position is taken; the ratio below would divide by zero.
    if (pc == reversal_.position)
        return no_distance_64;
    // On a run the distance grows by the positions moved, so the ratio is exactly 1 or -1
    // and the product stays exact however long the run.
    const double ratio = static_cast<double>(distance_ - reversal_.distance) /
                         static_cast<double>(pc - reversal_.position);
    // Turned at {120, 120} and now at 100 with 140 travelled, the ratio is -1 and x = 102 gives
    // 138.
    const double d = static_cast<double>(reversal_.distance) +
                     static_cast<double>(x - reversal_.position) * ratio;
    return static_cast<std::int64_t>(std::trunc(d));
}

std::int64_t VTracker::nearest_position(std::uint32_t x) const
{
    return unwrap(x, position_.load(relaxed));
}

std::int32_t VTracker::interpolate_distance(std::int32_t x) const
{
    return distance_32(interpolate_distance_64(nearest_position(static_cast<std::uint32_t>(x))));
}

std::int64_t VTracker::vehicle_line() const
{
    return floor_div(position_.load(relaxed), step_.load(relaxed));
}

std::int64_t VTracker::position_of_line(std::uint32_t line) const
{
    // The line nearest the vehicle's, in host lines: the stretch is one the vehicle has passed
    // or is about to pass. Only then is it scaled to encoder positions, since a 32-bit encoder
    // position would fold host lines 2^32 / step apart onto one stretch.
    const std::int64_t step = step_.load(relaxed);
    return unwrap(line, vehicle_line()) * step;
}

int VTracker::check_line(std::uint32_t line, std::uint32_t margin) const
{
    const std::int64_t x = position_of_line(line);
    const std::int64_t d = interpolate_distance_64(x);
    if (d < reversal_.distance)
        return before_run;
    if (d > distance_)
        return not_reached;
    const std::int64_t far_end = is_forward() ? x + margin : x - margin;
    return interpolate_distance_64(far_end) > distance_ ? not_reached : in_run;
}

std::int64_t VTracker::line_distance_64(std::uint32_t line) const
{
    return check_line(line, 0) != in_run ? -1 : distance_at_line_64(line);
}

// Makes no run check, so a line outside the run gets an extrapolated distance.
std::int64_t VTracker::distance_at_line_64(std::uint32_t line) const
{
    return interpolate_distance_64(position_of_line(line));
}

std::int32_t VTracker::line_distance(std::uint32_t line) const
{
    return low_32(line_distance_64(line));
}

std::int32_t VTracker::distance_at_line(std::uint32_t line) const
{
    return distance_32(distance_at_line_64(line));
}

std::uint32_t VTracker::current_line() const
{
    return static_cast<std::uint32_t>(vehicle_line());
}

bool VTracker::set_ppi(std::uint32_t ppi)
{
    if (ppi < 16)
        return false;
    ppi_ = ppi;
    step_.store(ppi / 16, relaxed);
    return true;
}

void VTracker::reset()
{
    started_ = false;
    position_.store(0, relaxed);
    distance_ = 0;
    // Must be cleared together with the position, so that queries give the sentinel again.
    reversal_ = {};
}
