// A counted reference to a system; it never owns its target. User-interface thread, except
// that the copies inside grab buffers are released wherever the buffers are destroyed.
#pragma once

#include "station/acquisition/mil/mil_system.h"

class mil_system_impl;

class mil_system_proxy : public mil_system
{
  public:
    mil_system_proxy() = default;
    explicit mil_system_proxy(mil_system_impl* target);
    mil_system_proxy(const mil_system_proxy& other);
    mil_system_proxy& operator=(const mil_system_proxy& other);
    ~mil_system_proxy() override;

    // Releases the current target and references the new one, unless they are the same.
    void set(mil_system_impl* target);
    mil_system_impl* target() const { return target_; }

    std::uint64_t id() const override;
    void free() override;
    void alloc(bool gige) override;

  private:
    mil_system_impl* target_ = nullptr;
};
