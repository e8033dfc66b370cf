/*
 * A command whose do_cmd does no work and returns false.
 */
#include "station/acquisition/requests/serve_request_cmd.h"

serve_request_cmd::~serve_request_cmd() = default;

bool serve_request_cmd::do_cmd()
{
    return false;
}
