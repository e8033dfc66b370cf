#include "station/acquisition/requests/high_speed_merger.h"

#include <cstdio>

#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/positions/wrap32.h"
#include "station/core/log/system_logger.h"

namespace {

void log_dropped(std::uint32_t id)
{
    char text[96];
    std::snprintf(text, sizeof text, "Image request %u dropped: merger reset.", id);
    system_logger().log_warning(text);
}

// The centre of the stretch of length positions from first, truncated toward zero as a
// line_segment's; where the stretch runs over the end of the 32-bit range, it is taken on
// from first, not from the other end.
std::uint32_t centre_of(std::uint32_t first, std::uint32_t length)
{
    const std::int64_t from = static_cast<std::int32_t>(first);
    return static_cast<std::uint32_t>((from + (from + length - 1)) / 2);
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
    const std::uint32_t centre = centre_of(first, length);
    if (!window_open_) {
        open_window(request, centre, length);
        return;
    }
    if (in_window(centre)) {
        merge_record covered;
        covered.id = id;
        covered.kind = merge_record::covered;
        covered.covering_id = current_.id;
        covered.side = side_;
        queue_.push_back(covered);
        return;
    }
    queue_.push_back(current_);
    open_window(request, centre, length);
}

merge_record high_speed_merger::next_result()
{
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
        merge_record r = queue_.front();
        queue_.pop_front();
        return r;
    }
    if (window_open_) {
        // The difference is taken in 32 bits as positions wrap, its size in 64 so that the
        // most negative difference has one.
        const std::int32_t d = wrapped_difference(stamp_, current_line());
        const std::int64_t distance = d < 0 ? -std::int64_t{d} : std::int64_t{d};
        if (distance > flush_distance) {
            merge_record r = current_;
            window_open_ = false;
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
    if (window_open_)
        log_dropped(current_.id);
    queue_.clear();
    window_open_ = false;
    current_.clear();
}

// The window is the request's segment resized around its centre: half the window length
// before the centre in the segment's direction. A request of length 0 has the backward
// segment (p, p - 1).
void high_speed_merger::open_window(const merge_record& request, std::uint32_t centre,
                                    std::uint32_t length)
{
    window_open_ = true;
    const std::uint32_t half = window_length_ / 2;
    window_low_ = length != 0 ? centre - half : centre + half - (window_length_ - 1);
    current_ = request;
    stamp_ = current_line();
}

bool high_speed_merger::in_window(std::uint32_t centre) const
{
    return centre - window_low_ < window_length_;
}

std::uint32_t high_speed_merger::current_line() const
{
    return tracker_ ? tracker_->current_line() : 0;
}
