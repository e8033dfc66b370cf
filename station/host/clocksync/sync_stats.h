// A running statistic over clock samples (station ms, host clock): the mean drift of their
// sum since the first sample and a 99 % confidence half width. One thread at a time.
#pragma once

#include <cstdint>

class sync_stats
{
  public:
    void reset();
    // Adds a sample; the first only fixes the origin. The new count.
    std::uint32_t add(std::uint32_t x, std::uint32_t y);
    double mean() const;
    double half_width() const;
    double relative_spread() const;
    std::uint32_t count() const { return count_; }
    std::uint32_t first_x() const { return first_x_; }
    std::uint32_t first_y() const { return first_y_; }

    // Two-sided 99 % Student t for count samples (count - 1 degrees of freedom).
    static double t(std::int32_t count);

  private:
    std::uint32_t count_ = 0;
    std::uint32_t first_x_ = 0;
    std::uint32_t latest_x_ = 0;
    std::uint32_t first_y_ = 0;
    std::uint32_t latest_y_ = 0;
    double sum_ = 0;
    double sum_squares_ = 0;
};
