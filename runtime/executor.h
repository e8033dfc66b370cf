// Runs one Runnable on a thread of its own in three phases, with a state that callers can
// query. Every operation but the runnable's own runs on the owner's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/tholm_export.h"

class Runnable;

namespace os {
class os_thread;
}

class THOLM64_API Executor
{
  public:
    enum
    {
        idle = 0,
        ready = 1, // thread created, not yet running
        started = 2,
        running = 3, // Run() in progress
        finished = 4
    };

    Executor();
    // Closes the runnable (when not idle or finished) and waits for the thread without limit;
    // a thread that never ran is released without running.
    ~Executor();

    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Refused while started or running. Releases an earlier thread, keeps r and makes its
    // thread: ready, or started at once with start_now. false for a null r or when no thread
    // can be made (idle then).
    bool set_Runnable(Runnable* r, bool start_now);
    // Starts a ready thread at priority (no clamp; a level refused leaves it normal). True
    // when the thread has been started.
    bool RunIt(int priority);
    // 0xFFFFFFFF while idle or ready; 259 while the thread is active; then its exit code.
    unsigned long get_Status();
    bool get_InitStatus();
    const Runnable* get_Runnable() const { return runnable_; }
    bool is_Running();
    // Threads cannot be terminated here: raises the thread's stop request, which the
    // runtime's waits on that thread observe. The state is not changed.
    void Terminate();

  protected:
    static unsigned long startup(Executor* e);

  private:
    unsigned long InternalStartup();
    void release_thread();

    std::atomic<int> state_{idle};
    Runnable* runnable_ = nullptr; // not owned
    std::atomic<bool> init_result_{false};
    std::atomic<bool> thread_active_{false};
    std::atomic<std::uint32_t> exit_code_{0};
    std::unique_ptr<os::os_thread> thread_;
};
