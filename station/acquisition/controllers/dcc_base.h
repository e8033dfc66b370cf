// The interface the main dialog drives a data-collection controller through: mode, start,
// stop, initialisation, shutdown and simulation. The calling thread is the implementation's
// to say.
#pragma once

#include <cstdint>

class dcc_base
{
  public:
    virtual ~dcc_base() = default;

    // true: acquisition mode (the track rings), false: set-up mode.
    virtual void set_mode(std::uint8_t acquire) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Attaches the digitizers; identifier receives the new digitizer's id where the
    // implementation gives one.
    virtual void init(std::uint8_t index, std::uint64_t* identifier, std::uint8_t gige) = 0;
    virtual void shutdown() = 0;
    virtual void set_simulation(std::uint8_t on) = 0;
};
