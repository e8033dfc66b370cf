#include "station/host/clocksync/position_mapper_base.h"

#include <utility>

namespace {

// Fewer samples than this never count; without a best statistic this many make the first.
constexpr std::uint32_t min_samples = 10;
constexpr std::uint32_t first_best_samples = 101;
// A statistic that never beats the best is started afresh past this many samples.
constexpr std::uint32_t max_samples = 200;

} // namespace

position_mapper_base::position_mapper_base()
{
    stopwatch_.Start();
}

position_mapper_base::~position_mapper_base() = default;

std::uint32_t position_mapper_base::elapsed_ms()
{
    return std::uint32_t(stopwatch_.GetElapsedTime());
}

bool position_mapper_base::sync_clock(std::uint32_t* value)
{
    const std::uint32_t host = *value;
    *value = elapsed_ms();
    const std::uint32_t n = current_->add(*value, host);
    bool accepted = false;
    bool promote = false;
    if (n > min_samples) {
        if (best_->count() == 0) {
            accepted = promote = n >= first_best_samples;
        } else if (current_->half_width() <= 1.0 || best_->half_width() >= current_->half_width()) {
            accepted = promote = true;
        } else if (n > max_samples) {
            current_->reset();
            accepted = true;
        }
    }
    if (promote) {
        std::swap(best_, current_);
        current_->reset();
    }
    return accepted;
}

void position_mapper_base::set_enabled(bool enabled)
{
    enabled_ = enabled;
}

void position_mapper_base::reset_stats()
{
    best_->reset();
    current_->reset();
}
