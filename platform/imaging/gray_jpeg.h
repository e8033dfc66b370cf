// Encodes 8-bit grey pictures as baseline JPEG in memory; used for the compressed AVI format.
// One object per thread.
#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

class gray_jpeg
{
  public:
    // Rows are packed (pitch = width). False when the encoder failed; out is then empty.
    static bool encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       int quality, std::vector<std::uint8_t>& out);
};

} // namespace imaging
