// A 64-bit quantity kept as two 32-bit words, low then high; a plain value.
#pragma once

#include <cstdint>

class dword_pair
{
  public:
    dword_pair() = default;
    dword_pair(std::uint32_t low, std::uint32_t high);
    dword_pair(const dword_pair&) = default;
    dword_pair& operator=(const dword_pair&) = default;

    bool operator==(const dword_pair& other) const;

    std::uint32_t low() const { return low_; }
    std::uint32_t high() const { return high_; }

  private:
    std::uint32_t low_ = 0;
    std::uint32_t high_ = 0;
};
