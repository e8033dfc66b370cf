#include "station/acquisition/positions/distance_line_map.h"

#include <algorithm>

distance_line_map::distance_line_map(std::size_t capacity)
    : stretches_(std::max<std::size_t>(capacity, 1))
{
}

void distance_line_map::add(std::int64_t first, std::int64_t last, std::int64_t offset)
{
    if (count_ > 0) {
        stretch& newest = at(count_ - 1);
        if (offset == newest.offset && first <= newest.last + 1) {
            newest.last = std::max(newest.last, last);
            return;
        }
        // The travelled distance only grows, so a range reaching back into the newest
        // stretch can only come from a quirk of the hysteresis: the older lines stand.
        first = std::max(first, newest.last + 1);
    }
    if (first > last)
        return;
    if (count_ == stretches_.size()) {
        head_ = (head_ + 1) % stretches_.size();
        --count_;
    }
    at(count_) = {first, last, offset};
    ++count_;
}

bool distance_line_map::offset_at(std::int64_t distance, std::int64_t* offset) const
{
    if (count_ == 0)
        return false;
    // The first stretch that ends at or after the distance.
    std::size_t low = 0;
    std::size_t high = count_;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (at(mid).last < distance)
            low = mid + 1;
        else
            high = mid;
    }
    *offset = at(std::min(low, count_ - 1)).offset;
    return true;
}

void distance_line_map::forget_lines_before(std::int64_t line)
{
    while (count_ > 1 && at(0).last + at(0).offset < line) {
        head_ = (head_ + 1) % stretches_.size();
        --count_;
    }
}

void distance_line_map::clear()
{
    head_ = 0;
    count_ = 0;
}
