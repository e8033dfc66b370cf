// A small linear congruential generator of 15-bit numbers (0 to 32767) with its own state, so
// that the simulated frames' noise formula cannot overflow whatever the C library's range is.
// One thread at a time.
#pragma once

#include <cstdint>

class random15
{
  public:
    static constexpr std::uint32_t max = 32767;

    void seed(std::uint32_t value) { state_ = value; }
    std::uint32_t next();

  private:
    std::uint32_t state_ = 1;
};
