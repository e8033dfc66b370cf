// The camera system: GigE Vision or the frame grabber. Allocated and freed by the factory; the
// destructor leaves the system to the factory, which frees it first. User-interface thread.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_system_impl.h"

class truck_milsystem : public mil_system_impl
{
  public:
    truck_milsystem() = default;
    truck_milsystem(const truck_milsystem&) = delete;
    truck_milsystem& operator=(const truck_milsystem&) = delete;

    std::uint64_t id() const override { return system_; }
    void free() override;
    void alloc(bool gige) override;
    void add_ref() override;
    void release() override;

    // References held on all camera systems.
    static std::uint32_t references();

  private:
    std::uint64_t system_ = 0;
};
