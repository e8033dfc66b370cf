// The common base of images that keep their own size and valid flag.
#pragma once

#include "station/core/images/_matrix_2D.h"
#include "station/core/images/size_2D.h"

class _2D_buf : public _matrix_2D
{
  public:
    _2D_buf() = default;
    _2D_buf(const _2D_buf&) = default;
    _2D_buf& operator=(const _2D_buf&) = default;

    bool valid() const override { return valid_; }
    std::uint32_t width() const override { return size_.width; }
    std::uint32_t height() const override { return size_.height; }

  protected:
    size_2D& size() { return size_; }
    const size_2D& size() const { return size_; }
    void set_valid(bool v) { valid_ = v; }

  private:
    size_2D size_;
    bool valid_ = false;
};
