// A borrowed view of 8-bit grey pixels: rows of width bytes, pitch bytes apart. The pixels
// belong to whoever made the view and must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>

struct gray_view
{
    std::uint8_t* row(std::uint32_t y) const
    {
        return data + static_cast<std::ptrdiff_t>(y) * pitch;
    }

    std::uint8_t* data = nullptr;
    std::ptrdiff_t pitch = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
