// The library's host system (on which displays live) together with the library's application
// context, which lives exactly as long as this object. User-interface thread.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_system_impl.h"

class host_milsystem : public mil_system_impl
{
  public:
    host_milsystem();
    ~host_milsystem() override;
    host_milsystem(const host_milsystem&) = delete;
    host_milsystem& operator=(const host_milsystem&) = delete;

    std::uint64_t id() const override;
    // The host system is never allocated or freed by the station.
    void free() override {}
    void alloc(bool) override {}
    void add_ref() override;
    void release() override;

    // References held on all host systems.
    static std::uint32_t references();

  private:
    std::uint64_t application_;
};
