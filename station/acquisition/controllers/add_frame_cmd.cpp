/*
 * Reports success without touching the target; a clone carries the same target pointer.
 */
#include "station/acquisition/controllers/add_frame_cmd.h"

bool add_frame_cmd::do_cmd()
{
    return true;
}

clonable_cmd* add_frame_cmd::clone() const
{
    return new add_frame_cmd(*this);
}
