// A view over 8-bit pixels that belong to somebody else (the track ring's memory); it never
// allocates or frees. Not locked: the owner of the memory says who may use the view.
#pragma once

#include <cstdint>

#include "station/core/images/_matrix_2D.h"

class memblock_proxy : public _matrix_2D
{
  public:
    memblock_proxy() = default;

    // Valid as soon as it points somewhere; the size is not consulted.
    bool valid() const override { return data_ != nullptr; }
    std::int64_t pitch() const override { return static_cast<std::int64_t>(pitch_); }
    std::uint8_t* data() const override { return data_; }
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    // Fill and copy touch nothing unless data, width, height and pitch are all non-zero.
    void fill(std::uint8_t value) override;
    void copy_from(const _matrix_2D& src);

    void set_width(std::uint32_t w) { width_ = w; }
    void set_height(std::uint32_t h) { height_ = h; }
    void set_data(std::uint8_t* d) { data_ = d; }
    void set_pitch(std::uint64_t p) { pitch_ = p; }

  private:
    bool usable() const;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint8_t* data_ = nullptr;
    std::uint64_t pitch_ = 0;
};
