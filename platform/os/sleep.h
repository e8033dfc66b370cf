// Sleeps of the runtime. Any thread.
#pragma once

#include <cstdint>

#include "runtime/tholm_export.h"

namespace os {

// Sleeps ms milliseconds, resuming after signals with the time left; 0 yields the processor.
THOLM64_API void sleep_ms(std::uint32_t ms);
// Like sleep_ms, but ends early (returning false) when the calling thread is asked to stop;
// 0xFFFFFFFF sleeps until then. True when the whole time was slept.
THOLM64_API bool sleep_unless_stopped(std::uint32_t ms);

} // namespace os
