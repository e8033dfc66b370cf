// Waits for the first of up to 64 descriptors to become readable. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/tholm_export.h"

namespace os {

inline constexpr std::size_t max_wait_objects = 64;
inline constexpr long wait_timeout = 258;
inline constexpr long wait_failed = -1;
inline constexpr std::uint32_t wait_forever = 0xFFFFFFFFu;

// Returns the lowest index among the ready descriptors, wait_timeout when ms elapse first and
// wait_failed when a descriptor is invalid, polling fails or the calling thread is asked to
// stop (see thread_stop). ms == wait_forever waits without limit; a signal interrupting the
// wait resumes it with the time left.
THOLM64_API long wait_any(const int* fds, std::size_t count, std::uint32_t ms);

} // namespace os
