/*
 * Empties the position record; with no segments, index 0 already means used up.
 */
#include "streams/stipple_buffer_state.h"

stipple_buffer_state::~stipple_buffer_state() = default;

void stipple_buffer_state::clear()
{
    ++change_counter_;
    size_ = 0;
    remainder_ = 0;
    segment_index_ = 0;
    offset_ = 0;
}
