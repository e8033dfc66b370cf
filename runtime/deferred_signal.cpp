/*
 * Turns a one-shot timer into a signal: fire() arms it with the current delay, waits use its
 * descriptor as their handle, and clear() disarms it. armed_ records whether there is anything to
 * disarm.
 */
#include "runtime/deferred_signal.h"

#include "platform/os/wait_handle.h"

namespace {

// The default delay of 100 becomes 100,000,000 ns.
constexpr std::uint64_t ns_per_ms = 1'000'000u;

} // namespace

deferred_signal::deferred_signal() : deferred_signal(100) {}

deferred_signal::deferred_signal(unsigned long delay)
    : timer_(os::timer_fd::create()), delay_(static_cast<std::uint32_t>(delay))
{
}

deferred_signal::~deferred_signal()
{
    if (armed_)
        timer_.disarm();
}

void deferred_signal::fire() const
{
    // 64-bit arithmetic: every 32-bit delay is a valid due time.
    std::uint64_t ns = static_cast<std::uint64_t>(delay_.load()) * ns_per_ms;
    if (timer_.arm_once(ns))
        armed_ = true;
}

void deferred_signal::clear() const
{
    // The exchange lets just one of several simultaneous clear() calls disarm the timer for a
    // given fire().
    if (armed_.exchange(false))
        timer_.disarm();
}

void deferred_signal::set_delay(unsigned long delay)
{
    delay_ = static_cast<std::uint32_t>(delay);
}

unsigned long deferred_signal::get_delay() const
{
    return delay_;
}

void* deferred_signal::_get() const
{
    return os::handle_from_fd(timer_.fd());
}
