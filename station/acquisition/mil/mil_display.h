// A library display that shows a buffer in a window. Allocated and freed by the factory;
// the destructor leaves the library display alone. User-interface thread.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_object.h"
#include "station/acquisition/mil/mil_system_proxy.h"

class mil_display : public mil_object
{
  public:
    mil_display() = default;
    mil_display(const mil_display&) = delete;
    mil_display& operator=(const mil_display&) = delete;

    std::uint64_t handle() const override { return display_; }
    std::uint64_t id() const override { return display_; }
    const mil_system_proxy& system() const { return system_; }

    // On a display that is not allocated.
    void alloc(const mil_system_proxy& system);
    // On an allocated display.
    void free();
    bool is_allocated() const;

  private:
    mil_system_proxy system_;
    std::uint64_t display_ = 0;
};
