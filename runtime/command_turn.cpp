/*
 * Works out the order in which one cycle waits on its commands.
 */
#include "runtime/command_turn.h"

std::vector<std::size_t> turn_order(std::size_t n, std::uint32_t current)
{
    const std::size_t last = current < n ? current : 0;
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i != last)
            order.push_back(i);
    }
    // Four commands with current 1 give 0, 2, 3, 1; an empty set has nothing to append.
    if (n > 0)
        order.push_back(last);
    return order;
}
