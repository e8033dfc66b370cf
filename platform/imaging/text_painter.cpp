/*
 * Renders a text as a row of opaque cells, straight into the caller's pixels. draw looks up the
 * seven row bytes of each character, walks its cell pixel by pixel and leaves the writing to put,
 * which clips. The glyph tables are constants and nothing is kept between calls.
 */
#include "platform/imaging/text_painter.h"

#include <array>

#include "platform/imaging/imaging.h"

namespace imaging {

namespace {

using glyph = std::array<std::uint8_t, 7>; // one row per byte, bit 4 the leftmost column

constexpr std::array<glyph, 10> digit_glyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};
constexpr glyph blank_glyph = {0, 0, 0, 0, 0, 0, 0};
constexpr glyph minus_glyph = {0, 0, 0, 0x1F, 0, 0, 0};
constexpr glyph dot_glyph = {0, 0, 0, 0, 0, 0x0C, 0x0C};
// Characters without a glyph show as a hollow box, so a label never silently vanishes.
constexpr glyph box_glyph = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

const glyph& glyph_of(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        // Digits are contiguous, so L'7' gives index 7. The reference stays valid after the call
        // because the tables have static storage.
        return digit_glyphs[static_cast<std::size_t>(c - L'0')];
    }
    switch (c) {
    case L' ':
        return blank_glyph;
    case L'-':
        return minus_glyph;
    case L'.':
        return dot_glyph;
    default:
        return box_glyph;
    }
}

void put(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::int64_t pitch, int x,
         int y, std::uint8_t value)
{
    if (x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < width &&
        static_cast<std::uint32_t>(y) < height) {
        // pitch is 64 bits wide, so the offset is computed in 64 bits and a negative pitch steps
        // to lower addresses.
        pixels[y * pitch + x] = value;
    }
}

} // namespace

void text_painter::draw(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                        std::int64_t pitch, int x, int y, std::wstring_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const glyph& g = glyph_of(text[i]);
        const int left = x + static_cast<int>(i) * text_cell_width;
        for (int row = 0; row < text_cell_height; ++row) {
            for (int col = 0; col < text_cell_width; ++col) {
                const int gr = row - 1;
                // The glyph fills cell rows 1 to 7 and columns 0 to 4, the rest being background.
                // The range tests come first, so neither the index nor the shift count leaves its
                // range.
                const bool on = gr >= 0 && gr < 7 && col < 5 && ((g[gr] >> (4 - col)) & 1) != 0;
                put(pixels, width, height, pitch, left + col, y + row, on ? 255 : 0);
            }
        }
    }
}

} // namespace imaging
