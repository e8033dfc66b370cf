/*
 * Steers one camera chain through two proxies. init gives the digitizer the grabber proxy instead
 * of a concrete grabber, so set_mode can later switch between track ring and set-up grabber
 * without attaching anything again. start, stop and shutdown do nothing until init has succeeded.
 */
#include "station/acquisition/controllers/acq_controller.h"

#include "station/acquisition/mil/mil_factory.h"
#include "station/acquisition/mil/mil_factory_token.h"

void acq_controller::set_mode(std::uint8_t acquire)
{
    // A switch under a running digitizer would hand half a run to the other grabber.
    if (digitizer_.is_running())
        return;
    // The cast gives both branches the common type grabber*, which the conditional expression
    // needs.
    grabber_.set_target(acquire ? static_cast<grabber*>(&track_ring_) : &setup_);
}

void acq_controller::start()
{
    if (!initialised_)
        return;
    // Set on the track ring directly, so it takes effect even while the proxy serves the set-up
    // grabber.
    track_ring_.set_simulation(0);
    grabber_.reset();
    digitizer_.start();
}

void acq_controller::stop()
{
    if (!initialised_)
        return;
    grabber_.reset();
    digitizer_.stop();
}

void acq_controller::init(std::uint8_t index, std::uint64_t* identifier, std::uint8_t gige)
{
    if (initialised_)
        return;
    grabber_.set_target(&track_ring_);
    mil_factory_token token;
    if (mil_factory* factory = token.get()) {
        const std::uint64_t id = factory->attach_digitizer(digitizer_, index, gige != 0);
        if (identifier)
            *identifier = id;
        digitizer_.attach_grabber(&grabber_);
        // Set only after a successful attach, so an init that found no factory can be repeated.
        initialised_ = 1;
    }
}

void acq_controller::shutdown()
{
    if (!initialised_)
        return;
    mil_factory_token token;
    if (mil_factory* factory = token.get())
        factory->detach_digitizer(digitizer_);
    // Cleared even when there is no factory, which lets a later init attach again.
    initialised_ = 0;
}

void acq_controller::set_simulation(std::uint8_t on)
{
    grabber_.set_simulation(on);
}

void acq_controller::set_ppi(std::uint32_t ppi)
{
    grabber_.run_locked([&] { track_ring_.set_ppi(ppi); });
}

void acq_controller::set_debug_log(std::uint8_t on)
{
    track_ring_.set_debug_log(on);
}

void acq_controller::set_line_scale(float scale)
{
    track_ring_.set_line_scale(scale);
}

void acq_controller::set_frame_command(const clonable_cmd& command)
{
    track_ring_.set_frame_command(command);
}
