// Test support: a mapper whose stopwatch reads a value the test sets.
#pragma once

#include <cstdint>

template <class Mapper> class fake_clock_mapper : public Mapper
{
  public:
    std::uint32_t elapsed_ms() override { return now; }
    std::uint32_t now = 0;
};
