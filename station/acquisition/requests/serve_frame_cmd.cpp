/*
 * A command whose do_cmd does no work and returns false.
 */
#include "station/acquisition/requests/serve_frame_cmd.h"

serve_frame_cmd::~serve_frame_cmd() = default;

bool serve_frame_cmd::do_cmd()
{
    return false;
}
