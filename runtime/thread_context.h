// The body of a thread run by a thread_engine: initialize, run and cleanup run on the
// engine's thread; close is called from other threads and must be safe against run().
#pragma once

#include <atomic>

#include "runtime/tholm_export.h"

class THOLM64_API thread_context
{
  public:
    thread_context() = default;
    thread_context(const thread_context& other);
    thread_context& operator=(const thread_context& other);
    virtual ~thread_context();

    // Runs first on the new thread; false skips run().
    virtual bool initialize() = 0;
    // The thread's work; returning ends the thread.
    virtual void run() = 0;
    // Runs last on the thread, whether or not initialize() succeeded.
    virtual void cleanup() = 0;
    // Asks a running run() to return soon. Any thread.
    virtual void close() const = 0;

    // True from the engine's start until run() has returned.
    bool is_alive() const { return alive_; }

  private:
    friend class thread_engine;
    friend class thread_engine_helper;

    void set_alive(bool alive) { alive_ = alive; }
    // initialize, run, then cleanup with alive already false. An exception from the body
    // is reported and ends that step, never the process.
    void perform_task();

    std::atomic<bool> alive_{false};
};
