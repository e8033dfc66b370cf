/*
 * Forwards each operation to the process-wide adjust_image_proxy, which does the locking and holds
 * the values. The proxy is looked up again on every call, so a handle follows whichever proxy is
 * registered at that moment.
 */
#include "station/core/geometry/adjust_image.h"

#include "station/core/geometry/adjust_image_proxy.h"
#include "station/core/globals/process_global.h"

namespace {

adjust_image_proxy* proxy()
{
    return process_global<adjust_image_proxy>::get();
}

} // namespace

void adjust_image::adjust_offset(std::int32_t delta)
{
    if (auto* p = proxy())
        p->adjust_offset(delta);
}

std::int32_t adjust_image::get_offset()
{
    auto* p = proxy();
    return p ? p->get_offset() : 0;
}

void adjust_image::set_value2(std::uint32_t value)
{
    if (auto* p = proxy())
        p->set_value2(value);
}

std::uint32_t adjust_image::get_value2()
{
    auto* p = proxy();
    return p ? p->get_value2() : 0;
}

void adjust_image::set_value3(std::uint32_t value)
{
    if (auto* p = proxy())
        p->set_value3(value);
}

std::uint32_t adjust_image::get_value3()
{
    auto* p = proxy();
    // Same as the initial value3_ in adjust_image_imp, so change both together.
    return p ? p->get_value3() : 96;
}
