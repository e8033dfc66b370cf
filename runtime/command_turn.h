// The wait of one commander cycle, shared by the commanders that wait on their commands'
// signals in turn. Belongs to the thread that runs the cycle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/sleep.h"
#include "platform/os/thread_stop.h"
#include "platform/os/wait_any.h"
#include "runtime/win_dispatcher.h"

// Every position below n but current, then current: the current command waits last, so that
// a command signalled on every cycle cannot keep the others waiting. A current at or past n
// counts as 0.
std::vector<std::size_t> turn_order(std::size_t n, std::uint32_t current);

// Waits on signal_of(position) for each position of order, in that order. The index into
// order of the signalled one; -1 when ms elapse or the wait fails.
template <class SignalOf>
long wait_in_turn(const std::vector<std::size_t>& order, SignalOf signal_of, unsigned long ms)
{
    win_dispatcher d;
    for (std::size_t i : order)
        d.add(signal_of(i));
    const long r = d.select(ms);
    if (r >= 0 && r < static_cast<long>(order.size()))
        return r;
    // A failed wait returns at once; sleeping the time-out keeps the loop from spinning.
    if (r == os::wait_failed && !os::thread_stop::requested())
        os::sleep_unless_stopped(static_cast<std::uint32_t>(ms));
    return -1;
}
