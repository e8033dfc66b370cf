// Waits in the host-link tests: a condition polled until it holds or a generous deadline
// passes, so that no test depends on the machine being fast.
#pragma once

#include <chrono>
#include <thread>

namespace host_test {

template <class F>
bool wait_for(F condition, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace host_test
