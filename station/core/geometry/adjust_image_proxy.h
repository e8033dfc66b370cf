// The process-wide image position offset: creates the offset on first use and runs every
// operation under its own Locker. Any thread.
#pragma once

#include <memory>

#include "runtime/locker.h"
#include "station/core/geometry/adjust_image_i.h"

class adjust_image_imp;

class adjust_image_proxy final : public adjust_image_i
{
  public:
    adjust_image_proxy();
    // Deletes the offset, if one was made, under the lock.
    ~adjust_image_proxy();

    adjust_image_proxy(const adjust_image_proxy&) = delete;
    adjust_image_proxy& operator=(const adjust_image_proxy&) = delete;

    void adjust_offset(std::int32_t delta) override;
    std::int32_t get_offset() override;
    void set_value2(std::uint32_t value) override;
    std::uint32_t get_value2() override;
    void set_value3(std::uint32_t value) override;
    std::uint32_t get_value3() override;

    // Whether the first offset operation has happened.
    bool has_service() const;

  private:
    adjust_image_imp& service(); // under lock_

    std::unique_ptr<adjust_image_imp> imp_; // guarded by lock_
    Locker lock_;
};
