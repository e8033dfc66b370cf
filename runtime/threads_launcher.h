// Launches thread_context_i bodies on threads of their own and stops them. It holds nothing:
// every launched thread is in one process-wide registry, so any launcher can stop or query a
// thread another one started. Any thread.
#pragma once

#include "runtime/tholm_export.h"

class thread_context_i;
class thread_engine_m;

class THOLM64_API threads_launcher
{
  public:
    threads_launcher() = default;
    threads_launcher(const threads_launcher&) = default;
    threads_launcher& operator=(const threads_launcher&) = default;
    virtual ~threads_launcher();

    // Refused for null, for a context whose thread has not ended yet, when its initialize()
    // fails or throws (no cleanup then) and when no thread can be made.
    bool launch(thread_context_i* c);
    // Asks c's started thread to stop and waits up to about 1.44 s for it to end; true when its
    // entry is gone, so cleanup() has run and c may be deleted. False at once when c has no
    // started entry.
    bool touch_down(thread_context_i* c);
    // c's thread has started and has not been asked to stop.
    bool is_thread_running(thread_context_i* c) const;
    // Waits up to ms (0xFFFFFFFF for ever) until c has no entry; a thread registered and not
    // yet started, or still in cleanup, has one. Only after true may c be deleted.
    bool wait_released(thread_context_i* c, unsigned long ms) const;

  private:
    static void thread_procedure(thread_engine_m* e);
    static bool ready_for_deletion(thread_context_i* c);
};
