// Runs one worker thread whose body is a thread_context. Any thread may call the operations.
// Stopping is two steps: the owner calls the context's close(), then waits with
// wait_on_exit, slow_kill or kill. Threads cannot be terminated here: where a wait runs out,
// kill raises the thread's stop request (the runtime's waits on that thread then fail and its
// command loops end) and waits for the thread to end, so a context is never left in use.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/locker.h"
#include "runtime/tholm_export.h"

class thread_context;

namespace os {
class os_thread;
}

class THOLM64_API thread_engine
{
  public:
    thread_engine();
    // kill(100): the owner closes the context first.
    virtual ~thread_engine();

    thread_engine(const thread_engine&) = delete;
    thread_engine& operator=(const thread_engine&) = delete;

    // Only while stopped and with a non-null c. The engine does not own c, which must
    // outlive the thread.
    bool set_context(thread_context* c);
    // Starts the thread at priority clamped to -15..15 (a level the system refuses leaves it
    // normal). True when a thread runs on return; false without a context.
    bool go(int priority);
    bool running() const;
    // Polls every 20 ms, max(1, ms / 20) times; true when no thread runs on return.
    bool wait_on_exit(unsigned long ms) const;
    // Waits like wait_on_exit, then stops the thread by its stop request and waits for it;
    // true only when it had to ask.
    bool kill(unsigned int ms);
    // n + 1 waits of ms, then kill(ms). Always true.
    bool slow_kill(unsigned long ms, unsigned long n);
    // Current priority plus delta, without clamp; a level refused leaves it unchanged.
    void boost(int delta);

  private:
    void run_engine(thread_context* c);
    // The body's last step: the engine no longer counts the thread as running.
    void free_resources();
    bool nuke_it();
    bool naked_running() const { return running_; }
    // Joins a thread whose body has ended.
    void reap();
    bool poll_until_stopped(unsigned long polls) const;

    Locker lock_;
    thread_context* context_ = nullptr;     // guarded by lock_, not owned
    bool running_ = false;                  // guarded by lock_
    std::uint32_t id_ = 0;                  // guarded by lock_
    std::unique_ptr<os::os_thread> thread_; // guarded by lock_
};
