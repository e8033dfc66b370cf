// The calling thread's identity as the runtime numbers threads. Any thread.
#pragma once

#include <cstdint>

#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API this_thread
{
  public:
    // The kernel thread id; never 0, so 0 can mean "no thread".
    static std::uint32_t id();
};

} // namespace os
