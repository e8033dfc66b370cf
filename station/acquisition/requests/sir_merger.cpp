/*
 * Grows current_ over each added request that fits and queues finished requests for take. A
 * swallowed request enters the output before the one that covers it, which follows only when a
 * later request does not fit or finish is called.
 */
#include "station/acquisition/requests/sir_merger.h"

#include "station/acquisition/positions/line_segment.h"
#include "station/acquisition/positions/wrap32.h"

namespace {

// Both ends belong to the stretch: (position, position + length).
line_segment stretch(const image_request& r)
{
    return line_segment(r.position, wrapped_add(r.position, r.length));
}

void clear_place(image_request& r)
{
    r.position = 0;
    r.length = 0;
    r.second_position = 0;
}

} // namespace

void sir_merger::add(const image_request& request)
{
    if (current_.position != 0) {
        const line_segment u = stretch(current_).united(stretch(request));
        // With a max length of 384, (1000, 1064) and (1100, 1164) unite to 165 units, so the
        // second is covered.
        if (u.length() <= max_length_) {
            image_request covered = request;
            covered.covering_id = current_.id;
            clear_place(covered);
            output_.push_back(covered);
            current_.position = u.first();
            current_.length = u.length();
            return;
        }
        output_.push_back(current_);
    }
    current_ = request;
}

bool sir_merger::finish()
{
    if (current_.position != 0 || current_.length != 0) {
        output_.push_back(current_);
        // Marks current_ as empty, so another finish does not hand it out twice.
        clear_place(current_);
    }
    return !output_.empty();
}

bool sir_merger::take(image_request& out)
{
    if (output_.empty())
        return false;
    out = output_.front();
    output_.pop_front();
    return true;
}
