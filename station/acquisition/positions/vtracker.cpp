#include "station/acquisition/positions/vtracker.h"

#include <cmath>

namespace {

// |a - b| in unsigned arithmetic: exact for any two positions, never a signed overflow.
std::uint32_t distance_between(std::int32_t a, std::int32_t b)
{
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    return a > b ? ua - ub : ub - ua;
}

std::uint32_t magnitude(std::int32_t a)
{
    return distance_between(a, 0);
}

// Truncated toward zero; out of range stops at the nearest end.
std::int32_t to_i32(double x)
{
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

constexpr auto relaxed = std::memory_order_relaxed;

} // namespace

VTracker::VTracker(const VTracker& other)
{
    *this = other;
}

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
    const std::int32_t current = position_.load(relaxed);
    if (p == current)
        return true;
    const bool increasing = p > current;
    if (!started_) {
        forward_.store(increasing, relaxed);
        position_.store(p, relaxed);
        distance_ = magnitude(p);
        started_ = true;
        return true;
    }
    bool same_direction = true;
    if (increasing != forward_.load(relaxed)) {
        reversal_ = {current, distance_};
        forward_.store(increasing, relaxed);
        same_direction = false;
    }
    distance_ += distance_between(p, current);
    position_.store(p, relaxed);
    return same_direction;
}

std::int32_t VTracker::interpolate_distance(std::int32_t x) const
{
    const double pr = reversal_.position;
    const double pc = position_.load(relaxed);
    if (pc == pr)
        return no_distance;
    const double dr = reversal_.distance;
    const double dc = distance_;
    return to_i32(dr + (dc - dr) * (x - pr) / (pc - pr));
}

std::int32_t VTracker::position_at(std::uint32_t line) const
{
    return static_cast<std::int32_t>(line * step_.load(relaxed));
}

int VTracker::check_line(std::uint32_t line, std::uint32_t margin) const
{
    const std::int32_t x = position_at(line);
    const std::int64_t d = interpolate_distance(x);
    if (d < static_cast<std::int64_t>(reversal_.distance))
        return before_run;
    if (d > static_cast<std::int64_t>(distance_))
        return not_reached;
    const auto ux = static_cast<std::uint32_t>(x);
    const auto far_end = static_cast<std::int32_t>(is_forward() ? ux + margin : ux - margin);
    return interpolate_distance(far_end) > static_cast<std::int64_t>(distance_) ? not_reached
                                                                                : in_run;
}

std::int32_t VTracker::line_distance(std::uint32_t line) const
{
    return check_line(line, 0) != in_run ? -1 : interpolate_distance(position_at(line));
}

std::int32_t VTracker::distance_at_line(std::uint32_t line) const
{
    return interpolate_distance(position_at(line));
}

std::uint32_t VTracker::current_line() const
{
    return static_cast<std::uint32_t>(position_.load(relaxed)) / step_.load(relaxed);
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
    reversal_ = {};
}
