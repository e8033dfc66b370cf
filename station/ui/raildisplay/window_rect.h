// A window rectangle in screen pixels as the placement record and the window creation give it:
// left and top inclusive, right and bottom exclusive. Any four 32-bit edges are allowed (a
// saved record may hold anything): the extents are 64-bit, and the comparisons do no sums.
#pragma once

#include <algorithm>
#include <cstdint>

struct window_rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int64_t width() const { return std::int64_t{right} - left; }
    std::int64_t height() const { return std::int64_t{bottom} - top; }
    // Neither empty nor inverted.
    bool has_area() const { return right > left && bottom > top; }
    // Both have an area and share at least one pixel.
    bool intersects(const window_rect& o) const
    {
        return has_area() && o.has_area() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    // The smallest rectangle holding both.
    window_rect united(const window_rect& o) const
    {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    bool operator==(const window_rect&) const = default;
};
