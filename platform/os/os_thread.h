// A thread created behind a start gate: create() makes it (with its id, name, message queue
// and stop event) and it runs its body only once go() opens the gate. Owned by one thread;
// request_stop may come from any thread. The destructor cancels a gated thread and joins.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/event_fd.h"
#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API os_thread
{
  public:
    os_thread() = default;
    ~os_thread();

    os_thread(const os_thread&) = delete;
    os_thread& operator=(const os_thread&) = delete;

    // Starts a gated thread; true once it has reported its id. Only once per object.
    bool create(std::function<void()> body, const std::string& name);
    // Opens the gate: the body runs.
    void go();
    // Opens the gate without running the body, for a thread that is never to run.
    void cancel();
    // Raises the thread's stop event (see thread_stop).
    void request_stop();
    // Waits for the thread to end; a gated thread must be released with go or cancel first.
    void join();
    // Lets a running thread finish on its own; for a thread that ends its own record.
    void detach();

    // The kernel thread id, 0 before create().
    std::uint32_t id() const { return id_; }

    // Logical priority levels: -15, -2..2 and 15, applied as nice values; any other level is
    // refused with false and leaves the priority unchanged. So is a level the process may not
    // give: a raise the kernel refuses, and a lowering where the process could not raise the
    // thread again (see may_lower_priorities). True when the level is in force on return.
    bool set_priority(int level);
    // The level in force (0 until one was set).
    int priority() const;
    // The logical priority of the calling thread (0 for threads not made here).
    static int current_priority();
    // Sets the calling thread's logical priority, also on a thread this layer did not start
    // (such a thread then reports the level through current_priority), as set_priority does.
    static bool set_current_priority(int level);
    // Whether this process may raise threads up to level 2 (CAP_SYS_NICE, or an RLIMIT_NICE
    // that reaches it); without that no thread is lowered, since it could not come back.
    static bool may_lower_priorities();

  private:
    enum class gate_state
    {
        closed,
        open,
        cancelled
    };

    struct shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        gate_state gate = gate_state::closed; // guarded by mutex
        std::uint32_t id = 0;                 // guarded by mutex
        event_fd stop;
        std::atomic<int> priority{0};
    };

    static void thread_main(std::shared_ptr<shared> s, std::function<void()> body,
                            std::string name);
    void open_gate(gate_state state);

    std::shared_ptr<shared> shared_;
    std::uint32_t id_ = 0;
    std::thread thread_;
};

} // namespace os
