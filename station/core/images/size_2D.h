// The size of an image in pixels: pixels per row, then rows.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct size_2D
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const size_2D&) const = default;
};
#pragma pack(pop)

static_assert(sizeof(size_2D) == 8);
