// A position mapper that interpolates between recorded correspondences: the host's pairs
// {clock, count} and the station's {ms, count}, each list newest first under its own lock.
// The station does not use it; any thread may call it.
#pragma once

#include <cstdint>
#include <list>

#include "station/host/clocksync/position_mapper_base.h"

class Sys_SyncObject;

class position_mapper : public position_mapper_base
{
  public:
    position_mapper();
    ~position_mapper() override;

    void reset() override;
    void add_correspondence(position_pair* station, position_pair* host) override;
    // The station count at the moment the host's count was x; x itself when it cannot be
    // told.
    std::uint32_t map(std::uint32_t x) override;
    // When enabled, both lists restart, the station's from {now, 0}.
    void set_enabled(bool enabled) override;

  private:
    std::list<position_pair> station_; // guarded by station_lock_
    std::list<position_pair> host_;    // guarded by host_lock_
    Sys_SyncObject* station_lock_;
    Sys_SyncObject* host_lock_;
};
