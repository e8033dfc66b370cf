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
    void detach_digitizer(proxy_digitizer& proxy) override;
    void free_display(mil_display& display) override;
    void alloc_display(mil_display& display) override;
    std::uint64_t attach(proxy_digitizer& proxy, std::uint8_t index, bool gige) override;
    // A simulated digitizer numbered from a process-wide count starting at 0.
    virtual digitizer* create_sim_digitizer();
};
