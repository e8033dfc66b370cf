// The station's position mapper: a constant offset between the station's count and the
// host's, taken from the latest status request. Host thread; the offset is one word.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/sys_timer.h"
#include "station/host/clocksync/position_mapper_base.h"

class position_mapper_v1 : public position_mapper_base
{
  public:
    position_mapper_v1();

    void reset() override;
    // offset = station.y - host.y, wrapping.
    void add_correspondence(position_pair* station, position_pair* host) override;
    std::uint32_t map(std::uint32_t value) override;
    // Resets the offset whatever the flag; the flag is not kept.
    void set_enabled(bool enabled) override;

  private:
    sys_timer second_stopwatch_;
    std::atomic<std::int32_t> offset_{0};
};
