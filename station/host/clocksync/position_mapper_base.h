// What the station knows of the host's clock: a stopwatch started at construction and two
// running statistics of clock samples, the best so far and the current one. No lock: the host
// thread alone calls it (see position_mapper_v1).
#pragma once

#include <cstdint>

#include "runtime/sys_timer.h"
#include "station/host/clocksync/position_pair.h"
#include "station/host/clocksync/sync_stats.h"

class position_mapper_base
{
  public:
    position_mapper_base();
    virtual ~position_mapper_base();
    position_mapper_base(const position_mapper_base&) = delete;
    position_mapper_base& operator=(const position_mapper_base&) = delete;

    // Milliseconds since construction.
    virtual std::uint32_t elapsed_ms();
    virtual void reset() = 0;
    virtual void add_correspondence(position_pair* station, position_pair* host) = 0;
    virtual std::uint32_t map(std::uint32_t value) = 0;
    // Takes the host's clock from *value, puts the station's milliseconds in its place and
    // adds the sample; true when the sample is accepted.
    virtual bool sync_clock(std::uint32_t* value);
    virtual void set_enabled(bool enabled);

    const sync_stats& best() const { return *best_; }
    const sync_stats& current() const { return *current_; }

  protected:
    void reset_stats();

  private:
    sys_timer stopwatch_;
    bool enabled_ = false;
    sync_stats stats_[2];
    sync_stats* best_ = &stats_[0];
    sync_stats* current_ = &stats_[1];
};
