// The interface of every 8-bit greyscale 2-D image, so that copies and pastes work between any
// two kinds of image (owned heap images, views over ring memory, shared handles).
#pragma once

#include <cstdint>

class _matrix_2D
{
  public:
    virtual ~_matrix_2D() = default;
    // The image holds pixels that may be read.
    virtual bool valid() const = 0;
    // Bytes from the start of one row to the start of the next.
    virtual std::int64_t pitch() const = 0;
    // Row 0, column 0; row y starts at data() + y * pitch().
    virtual std::uint8_t* data() const = 0;
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    virtual void fill(std::uint8_t value) = 0;
};
