/*
 * Each operation takes lock_ and then reaches the object through service(), so creating and using
 * it are one step. Even a read creates it; has_service only looks.
 */
#include "station/core/geometry/adjust_image_proxy.h"

#include "station/core/geometry/adjust_image_imp.h"

// Defined here because unique_ptr needs the complete adjust_image_imp to delete it.
adjust_image_proxy::adjust_image_proxy() = default;

adjust_image_proxy::~adjust_image_proxy()
{
    auto_locker lock(&lock_);
    imp_.reset();
}

adjust_image_imp& adjust_image_proxy::service()
{
    // The caller must hold lock_: otherwise two threads could both find imp_ null, and one would
    // replace the object the other is using.
    if (!imp_)
        imp_ = std::make_unique<adjust_image_imp>();
    return *imp_;
}

void adjust_image_proxy::adjust_offset(std::int32_t delta)
{
    auto_locker lock(&lock_);
    service().adjust_offset(delta);
}

std::int32_t adjust_image_proxy::get_offset()
{
    auto_locker lock(&lock_);
    return service().get_offset();
}

void adjust_image_proxy::set_value2(std::uint32_t value)
{
    auto_locker lock(&lock_);
    service().set_value2(value);
}

std::uint32_t adjust_image_proxy::get_value2()
{
    auto_locker lock(&lock_);
    return service().get_value2();
}

void adjust_image_proxy::set_value3(std::uint32_t value)
{
    auto_locker lock(&lock_);
    service().set_value3(value);
}

std::uint32_t adjust_image_proxy::get_value3()
{
    auto_locker lock(&lock_);
    return service().get_value3();
}

bool adjust_image_proxy::has_service() const
{
    auto_locker lock(&lock_);
    return imp_ != nullptr;
}
