// One entry of the thread registry, as the registry hands it out by value. An all-zero
// record means that there is no such thread. Internal to the library.
#pragma once

#include <cstdint>

class thread_context_i;
class thread_engine_m;

namespace os {
class os_thread;
}

struct thread_record
{
    std::uint8_t started = 0;
    thread_engine_m* engine = nullptr;
    thread_context_i* context = nullptr;
    os::os_thread* thread = nullptr; // owned by the registry
    std::uint32_t thread_id = 0;

    bool empty() const { return engine == nullptr; }
};
