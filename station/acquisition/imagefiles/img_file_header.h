// The 48-byte header of a raw image file, as the request path writes it and every reader of
// stored images checks it. Plain data; safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct img_file_header
{
    // A header for a stored image: the trailing bytes stay zero.
    static img_file_header make(std::uint32_t id, std::int32_t start_position, std::uint8_t side,
                                std::uint32_t width, std::uint32_t height);

    // A stored image is 512 pixels wide and between 1 and 65,500 lines high (the widest image
    // the JPEG encoder accepts once the lines become its columns). Files are outside input:
    // every reader sizes its image only from a header that passes this check.
    bool has_valid_size() const;

    // Pixel bytes that follow the header, as a 64-bit product so no size can wrap.
    std::uint64_t pixel_bytes() const { return std::uint64_t{width} * height; }

    static constexpr std::uint32_t image_width = 512;
    static constexpr std::uint32_t max_height = 65500;

    std::uint32_t id = 0;
    std::int32_t start_position = 0;
    std::uint8_t side = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t zero[31] = {};
};
#pragma pack(pop)

static_assert(sizeof(img_file_header) == 48);
static_assert(offsetof(img_file_header, id) == 0);
static_assert(offsetof(img_file_header, start_position) == 4);
static_assert(offsetof(img_file_header, side) == 8);
static_assert(offsetof(img_file_header, width) == 9);
static_assert(offsetof(img_file_header, height) == 13);
static_assert(offsetof(img_file_header, zero) == 17);
