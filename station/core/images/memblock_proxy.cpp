/*
 * Writes into borrowed pixels row by row, and only once the view is fully described.
 */
#include "station/core/images/memblock_proxy.h"

#include <algorithm>
#include <cstring>

bool memblock_proxy::usable() const
{
    return data_ && width_ != 0 && height_ != 0 && pitch_ != 0;
}

void memblock_proxy::fill(std::uint8_t value)
{
    if (!usable())
        return;
    // Each row is set separately, so bytes between the width and the pitch stay untouched.
    for (std::uint64_t y = 0; y < height_; ++y)
        std::memset(data_ + y * pitch_, value, width_);
}

void memblock_proxy::copy_from(const _matrix_2D& src)
{
    if (!usable() || !src.valid())
        return;
    // Clipped to the smaller size; pixels beyond it keep their values.
    const std::uint32_t w = std::min(width_, src.width());
    const std::uint32_t h = std::min(height_, src.height());
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(data_ + y * pitch_, src.data() + y * src.pitch(), w);
}
