// The camera chain's way to its digitizer: forwards to the digitizer that the factory put in
// (not owned; the factory releases it). No lock: user-interface thread only.
#pragma once

#include "station/acquisition/grabbers/digitizer.h"

class proxy_digitizer : public digitizer
{
  public:
    proxy_digitizer() = default;
    proxy_digitizer(const proxy_digitizer&) = delete;
    proxy_digitizer& operator=(const proxy_digitizer&) = delete;

    void start() override;
    void stop() override;
    void attach_grabber(::grabber* target) override;
    bool is_running() override;

    digitizer* target() const { return target_; }
    void set_target(digitizer* target) { target_ = target; }

  private:
    digitizer* target_ = nullptr;
};
