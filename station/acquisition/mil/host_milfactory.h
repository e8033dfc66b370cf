// A factory on the host system that makes simulated digitizers; the station does not build
// one. Its create_digitizer is left to a concrete kind. User-interface thread only.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_factory.h"

class host_milfactory : public mil_factory
{
  public:
    host_milfactory();
    ~host_milfactory() override;

    void release_digitizer(digitizer* d) override;
    // A simulated digitizer numbered from a process-wide count starting at 0.
    virtual digitizer* create_sim_digitizer();
};
