/*
 * Hands each call to the target with its arguments unchanged and returns what the target returns.
 * It keeps no state but the target pointer, set once at construction, and adds no locking.
 * Simulation on and off arrive as two calls and leave as one with a flag.
 */
#include "station/host/protocol/acq_bridge.h"

#include "station/host/protocol/acq_target.h"

acq_bridge::acq_bridge(acq_target* target) : target_(target) {}

acq_bridge::~acq_bridge() = default;

void acq_bridge::host_reset()
{
    target_->host_reset();
}

void acq_bridge::report_status(std::int32_t count, std::uint32_t clock)
{
    target_->report_status(count, clock);
}

bool acq_bridge::map_position(msg_position_sync* body)
{
    // The target overwrites body->clock, so the caller's record changes during this call.
    return target_->map_position(body);
}

void acq_bridge::request_display(std::uint32_t image_id)
{
    target_->request_display(image_id);
}

void acq_bridge::stop_acquisition()
{
    target_->stop_acquisition();
}

void acq_bridge::simulation_on()
{
    target_->set_simulation(true);
}

void acq_bridge::simulation_off()
{
    target_->set_simulation(false);
}

void acq_bridge::request_image(image_request* request, std::uint32_t position, bool flag)
{
    target_->request_image(request, position, flag);
}

void acq_bridge::start_acquisition(const char16_t* name, bool run_direct)
{
    target_->start_acquisition(name, run_direct);
}

void acq_bridge::set_line_scale(float scale)
{
    target_->set_line_scale(scale);
}
