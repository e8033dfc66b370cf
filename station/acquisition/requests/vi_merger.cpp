/*
 * Sorts requests into a pending list and answers through a separate result queue. Adding a request
 * decides nothing about merging. next_result compares the tracker's line with the pending list,
 * turns at most one group into results and hands out one result, or a default record when none
 * waits. add_request and reset first compare directions, so the pending list holds requests of one
 * direction.
 */
#include "station/acquisition/requests/vi_merger.h"

#include "station/acquisition/positions/vtracker.h"

void vi_merger::init(VTracker* tracker, std::uint32_t frame_length, double ratio, std::uint8_t side)
{
    tracker_ = tracker;
    // tracker_ must be set before this, since tracker_forward reads it.
    direction_ = tracker_forward() ? 1 : 0;
    frame_length_ = frame_length;
    // The product is truncated before the subtraction: a frame of 384 with ratio 0.25 gives 384 -
    // 96 = 288.
    window_length_ = frame_length - static_cast<std::uint32_t>(frame_length * ratio);
    side_ = side;
}

void vi_merger::add_request(std::uint32_t id, std::uint32_t position, std::uint32_t length)
{
    drop_on_reversal(tracker_forward());
    const merge_request request(id, position, length, direction_ != 0);
    const auto p = static_cast<std::int32_t>(position);
    auto at = pending_.begin();
    // Stops at the first request strictly further along the travel, so requests at equal positions
    // keep their order of arrival.
    for (; at != pending_.end(); ++at) {
        const std::int32_t m = at->segment.min_position();
        if (direction_ ? m > p : m < p)
            break;
    }
    pending_.insert(at, request);
    span_ = pending_.front().segment.united(pending_.back().segment).signed_length();
}

merge_record vi_merger::next_result()
{
    const std::uint32_t line = tracker_ ? tracker_->current_line() : 0;
    if (flush_due(line))
        emit_group();
    if (results_.empty())
        return merge_record{};
    merge_record r = results_.front();
    results_.pop_front();
    r.side = side_;
    return r;
}

void vi_merger::reset()
{
    drop_on_reversal(tracker_forward());
}

void vi_merger::drop_on_reversal(bool forward)
{
    if ((forward ? 1 : 0) == direction_)
        return;
    // Each pending request still gets a result under its own id, so none disappears without an
    // answer.
    for (const merge_request& p : pending_) {
        merge_record r;
        r.id = p.id;
        r.kind = merge_record::dropped;
        r.side = side_;
        results_.push_back(r);
    }
    pending_.clear();
    direction_ = forward ? 1 : 0;
    span_ = 0;
}

bool vi_merger::flush_due(std::uint32_t line)
{
    if (pending_.empty())
        return false;
    // With a frame of 384 the limit is 5760 lines; 64-bit arithmetic keeps the product and the
    // differences below from overflowing.
    const std::int64_t limit = std::int64_t{15} * frame_length_;
    const line_segment& last = pending_.back().segment;
    const std::int64_t end = direction_ ? last.max_position() : last.min_position();
    const std::int64_t d = static_cast<std::int64_t>(line) - end;
    const std::int64_t distance = d < 0 ? -d : d;
    if (pending_.size() >= 2)
        return span_ > limit || distance > limit;
    // A lone request needs no grouping and is emitted here. The result stays false because
    // emit_group would otherwise take the front of an empty list.
    if (distance > limit) {
        emit_acquire(pending_.front());
        pending_.clear();
    }
    return false;
}

void vi_merger::emit_group()
{
    merge_request first = pending_.front();
    pending_.pop_front();
    if (pending_.empty()) {
        emit_acquire(first);
        return;
    }
    // The group grows from the first request and keeps its id, which the covered records name as
    // covering_id.
    merge_request group = first;
    while (!pending_.empty()) {
        const merge_request next = pending_.front();
        merge_request widened = group;
        widened.segment.unite(next.segment);
        // With a window of 288, a union of 250 is accepted and one of 300 ends the group. The
        // request that did not fit stays pending and starts a later group.
        if (widened.segment.signed_length() > static_cast<std::int64_t>(window_length_)) {
            emit_acquire(group);
            return;
        }
        merge_record covered;
        covered.id = next.id;
        covered.kind = merge_record::covered;
        covered.segment = next.segment;
        covered.covering_id = first.id;
        covered.side = side_;
        results_.push_back(covered);
        pending_.pop_front();
        group = widened;
    }
    emit_acquire(group);
}

void vi_merger::emit_acquire(const merge_request& group)
{
    merge_record r;
    r.id = group.id;
    r.kind = merge_record::acquire;
    r.segment = group.segment;
    // A union of 288 lines in a frame of 384 leaves 96 to spare, about 48 on either side.
    r.segment.resize_around_centre(frame_length_);
    r.side = side_;
    results_.push_back(r);
}

bool vi_merger::tracker_forward() const
{
    return !tracker_ || tracker_->is_forward();
}
