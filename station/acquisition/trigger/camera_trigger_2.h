// The stateless facade of the process-wide camera trigger: every board operation holds the
// trigger's lock for its whole length, so a sample's ten values come from one pass over the
// counters and no programming sequence interleaves with it. Any thread; the trigger's lock is
// taken inside a grabber proxy's lock, never the other way round. The views over a sample take
// no lock. While the process declares no trigger, programming does nothing, single reads give 0
// and read_counters leaves the sample as it was (cleared samples stay zero).
#pragma once

#include <cstdint>

#include "station/acquisition/trigger/counter_sample.h"

class camera_trigger_2
{
  public:
    virtual ~camera_trigger_2() = default;

    void configure(std::uint32_t a, std::uint32_t b);
    void restart_counter3();
    // False when the board refused a read: that value reads 3, as the data log and the monitor
    // show it, but a position made from the sample is not to be trusted.
    bool read_counters(counter_sample& sample);
    void clear_sample(counter_sample& sample);
    void reopen();
    std::uint16_t read_counter(std::uint32_t i);
    std::uint32_t read_counter_3_4();
    // camera_trigger::set_counter_constant under the lock: 0, and no board is touched.
    int set_counter_constant(std::uint8_t counter, std::uint8_t slot, std::uint32_t value);

    // The frame count (counters 3 and 4).
    std::int32_t count_3_4(const counter_sample& sample) const;
    // The forward and the backward encoder count in sixteenths of an inch, toward zero.
    std::int32_t sixteenths_a(const counter_sample& sample) const;
    std::int32_t sixteenths_b(const counter_sample& sample) const;
    // Forward minus backward count; their sum goes to *sum when sum is not null.
    std::int32_t encoder_position(const counter_sample& sample, std::uint32_t* sum) const;
    // Values 0 to 2 as one 48-bit number, value 0 lowest.
    std::uint64_t count_0_2(const counter_sample& sample) const;
    // The forward count is not behind the backward count.
    bool forward_not_behind(const counter_sample& sample) const;

  private:
    // Counters 7-8 and 9-10, as forward and backward by the Standard setting.
    std::int32_t forward_count(const counter_sample& sample) const;
    std::int32_t backward_count(const counter_sample& sample) const;
};
