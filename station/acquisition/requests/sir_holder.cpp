/*
 * Gathers one side's requests into a queue with a running extent. offer refuses a request of
 * another side or one that breaks_run rejects; otherwise insert queues it and widens the extent.
 * flush empties the queue into the merger, after which take hands out the results.
 */
#include "station/acquisition/requests/sir_holder.h"

#include "station/acquisition/positions/wrap32.h"

namespace {

line_segment stretch(const image_request& r)
{
    return line_segment(r.position, wrapped_add(r.position, r.length));
}

} // namespace

sir_holder::sir_holder(std::uint8_t side, std::uint32_t merge_length, std::uint32_t flush_length,
                       std::uint32_t max_gap)
    : side_(side), merge_length_(merge_length), flush_length_(flush_length), max_gap_(max_gap),
      merger_(std::make_unique<sir_merger>(merge_length))
{
}

sir_holder::~sir_holder() = default;

void sir_holder::set_merge_length(std::uint32_t v)
{
    // flush_length_ keeps its value here; set_flush_length uses the merge length of its own call,
    // so it must come after this one.
    merge_length_ = v;
    merger_->set_max_length(v);
}

void sir_holder::set_max_gap(std::uint32_t v)
{
    max_gap_ = v;
    max_span_ = 3 * v;
}

bool sir_holder::offer(const image_request& request)
{
    if (request.side != side_ || breaks_run(request))
        return false;
    insert(request);
    return true;
}

bool sir_holder::is_long() const
{
    return extent_.length() >= flush_length_;
}

bool sir_holder::is_near(std::int32_t position) const
{
    if (extent_.first() == 0)
        return true;
    // 64 bits keep the subtraction from overflowing; with first 1000 and max_gap_ 100, positions
    // 900 to 1100 are near.
    const std::int64_t d = std::int64_t{extent_.first()} - position;
    return (d < 0 ? -d : d) <= max_gap_;
}

bool sir_holder::flush()
{
    bool last_placed = false;
    while (!queue_.empty()) {
        last_placed = queue_.front().position != 0;
        merger_->add(queue_.front());
        queue_.pop_front();
    }
    if (last_placed)
        extent_ = line_segment();
    return merger_->finish();
}

bool sir_holder::take(image_request& out)
{
    return merger_->take(out);
}

bool sir_holder::breaks_run(const image_request& request) const
{
    const line_segment r = stretch(request);
    if (extent_.first() != 0) {
        line_segment g;
        if (extent_.reaches_before(r))
            g = extent_.gap_before(r.first());
        else if (extent_.reaches_after(r))
            g = extent_.gap_after(r.last());
        if (g.length() > max_gap_)
            return true;
    }
    // Measured without the new request, so the one that takes the run past the limit still joins.
    return extent_.length() > max_span_;
}

void sir_holder::insert(const image_request& request)
{
    const line_segment r = stretch(request);
    if (queue_.empty()) {
        queue_.push_back(request);
        // Replaces the old extent, so a new run does not reach back to 0.
        extent_ = r;
    } else if (request.position < queue_.front().position) {
        queue_.push_front(request);
    } else {
        queue_.push_back(request);
    }
    extent_.unite(r);
}
