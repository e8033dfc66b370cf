// The stop request of the calling thread. Threads started by this layer carry an event that
// their owner raises when it wants them to end (threads cannot be terminated here), and the
// runtime's waits give up when it is raised. Other threads have none.
#pragma once

#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API thread_stop
{
  public:
    // The calling thread's stop event, -1 when it has none.
    static int current_fd();
    // Whether the calling thread has been asked to stop.
    static bool requested();
    // Binds the calling thread to a stop event; only the thread layer calls this.
    static void bind(int fd);
};

} // namespace os
