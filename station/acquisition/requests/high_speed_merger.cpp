#include "station/acquisition/requests/high_speed_merger.h"

#include <cstdio>

#include "station/acquisition/positions/vtracker.h"
#include "station/core/log/system_logger.h"

namespace {

void log_dropped(std::uint32_t id)
{
    char text[96];
    std::snprintf(text, sizeof text, "Image request %u dropped: merger reset.", id);
    system_logger().log_warning(text);
}

} // namespace

void high_speed_merger::init(VTracker* tracker, std::uint32_t frame_length, double ratio,
                             std::uint8_t side)
{
    std::lock_guard lock(mutex_);
    tracker_ = tracker;
    frame_length_ = frame_length;
    window_length_ = frame_length - static_cast<std::uint32_t>(frame_length * ratio);
    side_ = side;
}

void high_speed_merger::add_request(std::uint32_t id, std::uint32_t position, std::uint32_t length)
{
    std::lock_guard lock(mutex_);
    const bool forward = !tracker_ || tracker_->is_forward();
    const std::uint32_t first = forward ? position : position - length;
    merge_record request;
    request.id = id;
    request.kind = merge_record::acquire;
    request.segment = line_segment(static_cast<std::int32_t>(first),
                                   static_cast<std::int32_t>(first + length - 1));
    request.side = side_;
    if (window_.is_point_at(0)) {
        open_window(request);
        return;
    }
    if (window_.contains(request.segment.centre())) {
        merge_record covered;
        covered.id = id;
        covered.kind = merge_record::covered;
        covered.covering_id = current_.id;
        covered.side = side_;
        queue_.push_back(covered);
        return;
    }
    queue_.push_back(current_);
    open_window(request);
}

merge_record high_speed_merger::next_result()
{
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
        merge_record r = queue_.front();
        queue_.pop_front();
        return r;
    }
    if (!window_.is_point_at(0)) {
        // The difference is taken in 32 bits as positions wrap, its size in 64 so that the
        // most negative difference has one.
        const auto d = static_cast<std::int32_t>(stamp_ - current_line());
        const std::int64_t distance = d < 0 ? -std::int64_t{d} : std::int64_t{d};
        if (distance > flush_distance) {
            merge_record r = current_;
            window_ = line_segment();
            current_.clear();
            stamp_ = 0;
            return r;
        }
    }
    return merge_record{};
}

void high_speed_merger::reset()
{
    std::lock_guard lock(mutex_);
    // The host hears nothing of these; the log keeps the loss traceable.
    for (const merge_record& r : queue_)
        log_dropped(r.id);
    if (!window_.is_point_at(0))
        log_dropped(current_.id);
    queue_.clear();
    window_ = line_segment();
    current_.clear();
}

void high_speed_merger::open_window(const merge_record& request)
{
    window_ = request.segment;
    current_ = request;
    window_.resize_around_centre(window_length_);
    stamp_ = current_line();
}

std::uint32_t high_speed_merger::current_line() const
{
    return tracker_ ? tracker_->current_line() : 0;
}
