// The body of a thread started by threads_launcher: the thread calls run_step until it
// returns false or a stop is requested. initialize runs on the launching thread, run_step and
// cleanup on the launched thread.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API thread_context_i
{
  public:
    thread_context_i() = default;
    thread_context_i(const thread_context_i&) = default;
    thread_context_i& operator=(const thread_context_i&) = default;
    virtual ~thread_context_i();

    // One pass of the work; stop is true once a stop has been requested. false ends the thread.
    virtual bool run_step(bool stop) = 0;
    // On the launching thread, before the thread exists; false refuses the launch.
    virtual bool initialize();
    // On the launched thread after its last pass.
    virtual void cleanup();
};
