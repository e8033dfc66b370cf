// Draws short annotation texts into 8-bit pixels with a built-in 5 x 7 font, white on black.
#pragma once

#include <cstdint>
#include <string_view>

namespace imaging {

class text_painter
{
  public:
    // Each character fills one text cell (see imaging.h) from (x, y) rightwards, clipped to
    // the width x height area at pixels with the given pitch.
    static void draw(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                     std::int64_t pitch, int x, int y, std::wstring_view text);
};

} // namespace imaging
