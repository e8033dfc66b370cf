// A window rectangle in screen pixels as the placement record and the window creation give it:
// left and top inclusive, right and bottom exclusive.
#pragma once

#include <cstdint>

struct window_rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    // Neither empty nor inverted.
    bool has_area() const { return right > left && bottom > top; }
    bool operator==(const window_rect&) const = default;
};
