// The image position offset's operations: a signed number of track-position units added once
// to every image request, and two further values that nothing uses.
#pragma once

#include <cstdint>

class adjust_image_i
{
  public:
    virtual void adjust_offset(std::int32_t delta) = 0;
    virtual std::int32_t get_offset() = 0;
    virtual void set_value2(std::uint32_t value) = 0;
    virtual std::uint32_t get_value2() = 0;
    virtual void set_value3(std::uint32_t value) = 0;
    virtual std::uint32_t get_value3() = 0;

  protected:
    // Never deleted through the interface.
    ~adjust_image_i() = default;
};
