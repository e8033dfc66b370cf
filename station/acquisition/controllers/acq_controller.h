// One camera chain: the track ring and the set-up grabber, the grabber proxy everybody else
// talks to, and the digitizer proxy through which the chain reaches its camera. Decides which
// grabber receives the frames: the track ring in acquisition mode, the set-up grabber in set-up
// mode. Runs on the data-collection controller's caller (user-interface or host thread) and
// takes no lock of its own; calls through the grabber proxy take the proxy's lock.
#pragma once

#include <cstdint>

#include "station/acquisition/controllers/dcc_base.h"
#include "station/acquisition/grabbers/proxy_digitizer.h"
#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/setup_grabber.h"
#include "station/acquisition/grabbers/test_grabber.h"

class clonable_cmd;

class acq_controller : public dcc_base
{
  public:
    // The track ring's memory is obtained here.
    acq_controller() = default;
    // Does not stop or detach: the owner shuts the chain down first.
    ~acq_controller() override = default;
    acq_controller(const acq_controller&) = delete;
    acq_controller& operator=(const acq_controller&) = delete;

    // Ignored while the digitizer runs.
    void set_mode(std::uint8_t acquire) override;
    // Only when initialised: the current grabber is reset, then the digitizer starts; the
    // track ring's simulation is switched off.
    void start() override;
    // Only when initialised: the current grabber is reset, then the digitizer stops.
    void stop() override;
    // Only once: targets the track ring and attaches a digitizer from the factory; without a
    // factory nothing happens and identifier is not written.
    void init(std::uint8_t index, std::uint64_t* identifier, std::uint8_t gige) override;
    // Only when initialised: the factory releases the digitizer.
    void shutdown() override;
    // Through the proxy: only the track ring reacts.
    void set_simulation(std::uint8_t on) override;

    proxy_grabber* get_grabber() { return &grabber_; }
    // The track ring's tracker takes the PPI whatever grabber the proxy serves now (in set-up
    // mode the set-up grabber, which ignores it), between the calls through the proxy.
    void set_ppi(std::uint32_t ppi);
    void set_debug_log(std::uint8_t on);
    void set_line_scale(float scale);
    void set_frame_command(const clonable_cmd& command);

    bool initialised() const { return initialised_ != 0; }
    test_grabber& track_ring() { return track_ring_; }
    setup_grabber& setup() { return setup_; }
    proxy_digitizer& digitizer_proxy() { return digitizer_; }

  private:
    test_grabber track_ring_;
    setup_grabber setup_;
    proxy_digitizer digitizer_;
    proxy_grabber grabber_;
    std::uint8_t initialised_ = 0;
};
