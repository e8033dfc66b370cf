#include "station/acquisition/imagefiles/img_file_header.h"

#include <bit>

// The file format is little-endian and the header is read and written as raw bytes.
static_assert(std::endian::native == std::endian::little);

img_file_header img_file_header::make(std::uint32_t id, std::int32_t start_position,
                                      std::uint8_t side, std::uint32_t width, std::uint32_t height)
{
    img_file_header header;
    header.id = id;
    header.start_position = start_position;
    header.side = side;
    header.width = width;
    header.height = height;
    return header;
}

bool img_file_header::has_valid_size() const
{
    return width == image_width && height >= 1 && height <= max_height;
}
