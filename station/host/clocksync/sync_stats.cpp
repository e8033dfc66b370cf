/*
 * Accumulates how far each sample's x + y has drifted from the first sample's. add feeds two
 * running sums, which mean, half_width and relative_spread only read. The last two scale their
 * result by t, whose argument is the sample count, not the degrees of freedom.
 */
#include "station/host/clocksync/sync_stats.h"

#include <algorithm>
#include <cmath>

namespace {

// Linear between the anchors by degrees of freedom 5, 10, 30 and 100; the slopes are fixed
// once per process.
struct t_slopes
{
    double to_ten = (4.03212 - 3.16922) / 5.0;
    double to_thirty = (3.16922 - 2.74999) / 20.0;
    double to_hundred = (2.74999 - 2.62589) / 70.0;
};

const t_slopes& slopes()
{
    static const t_slopes s;
    return s;
}

} // namespace

void sync_stats::reset()
{
    *this = sync_stats{};
}

std::uint32_t sync_stats::add(std::uint32_t x, std::uint32_t y)
{
    latest_x_ = x;
    latest_y_ = y;
    if (count_ == 0) {
        first_x_ = x;
        first_y_ = y;
    } else {
        const double latest = double(std::uint32_t(latest_x_ + latest_y_));
        const double first = double(std::uint32_t(first_x_ + first_y_));
        // Each sum has already wrapped in 32 bits. With two samples held, a rise of 160 gives 160
        // / 8 = 20.
        const double d = (latest - first) / double(std::int32_t(4 * count_));
        sum_ += d;
        sum_squares_ += d * d;
    }
    return ++count_;
}

double sync_stats::mean() const
{
    // The divisor includes the first sample, which added nothing: 101 samples drifting by 50 give
    // 5000 / 101.
    return count_ == 0 ? 0.0 : sum_ / count_;
}

double sync_stats::half_width() const
{
    const double m = mean();
    double s = m;
    // A single sample leaves s at the mean, 0, so its half width is 0.
    if (count_ >= 2)
        s = std::sqrt((sum_squares_ / count_ - m * m) / (count_ - 1));
    return s * t(std::int32_t(count_));
}

double sync_stats::relative_spread() const
{
    const std::int32_t n = std::int32_t(count_);
    if (n >= 2 && std::fabs(sum_) > 0.001)
        return t(n) * ((n * sum_squares_ / (sum_ * sum_) - 1) / (n - 1));
    return t(n);
}

double sync_stats::t(std::int32_t count)
{
    if (count < 2)
        return 200.0;
    switch (count) {
    case 2:
        return 63.656;
    case 3:
        return 9.92482;
    case 4:
        return 5.84089;
    case 5:
        return 4.60393;
    default:
        break;
    }
    // For 21 samples the next branch gives 2.74999 + 10 slopes = 2.959605.
    if (count <= 11)
        return 3.16922 + (11 - count) * slopes().to_ten;
    if (count <= 31)
        return 2.74999 + (31 - count) * slopes().to_thirty;
    if (count <= 101)
        return 2.62589 + (101 - count) * slopes().to_hundred;
    return std::max(2.57584, 2.62589 - (count - 101) * 0.00001);
}
