// Handle on the process-wide image position offset: no data, build it on the stack where
// needed. Any thread; each operation is one locked step, so an adjust followed by a get may
// see another thread's change in between. Without a process-wide offset (tests that declare
// none) the offset reads 0 and changes are dropped.
#pragma once

#include "station/core/geometry/adjust_image_i.h"

class adjust_image final : public adjust_image_i
{
  public:
    // Passes no result back: read the new offset with get_offset.
    void adjust_offset(std::int32_t delta) override;
    std::int32_t get_offset() override;
    void set_value2(std::uint32_t value) override;
    std::uint32_t get_value2() override;
    void set_value3(std::uint32_t value) override;
    std::uint32_t get_value3() override;
};
