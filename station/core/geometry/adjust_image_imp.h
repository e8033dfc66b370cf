// The image position offset itself. Not thread-safe: reached only through adjust_image_proxy.
#pragma once

#include "station/core/geometry/adjust_image_i.h"

class adjust_image_imp final : public adjust_image_i
{
  public:
    // Wrapping 32-bit arithmetic.
    void adjust_offset(std::int32_t delta) override;
    std::int32_t get_offset() override { return offset_; }
    void set_value2(std::uint32_t value) override { value2_ = value; }
    std::uint32_t get_value2() override { return value2_; }
    void set_value3(std::uint32_t value) override { value3_ = value; }
    std::uint32_t get_value3() override { return value3_; }

  private:
    std::int32_t offset_ = 0;
    std::uint32_t value2_ = 0;
    std::uint32_t value3_ = 96;
};
