// The thread that runs one channel task. Owned and driven by the library state on the caller's
// thread; the task is borrowed and must outlive the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace peltra {

class tsk;

class thr
{
  public:
    thr() = default;
    // Waits for a started thread to end; its owner stops the task first.
    virtual ~thr();
    thr(const thr&) = delete;
    thr& operator=(const thr&) = delete;

    // Ignored while a thread is running.
    void set_task(tsk* task);
    tsk* task() const { return task_; }
    // True when the thread runs (or ran) already or was created now.
    bool start();
    bool is_running() const;
    // Waits until the thread has ended. Threads cannot be killed here: one that outlasts the
    // 5-second limit after its stop is reported once and waited for.
    void join();

  private:
    void finished();

    tsk* task_ = nullptr;
    mutable std::mutex done_lock_;
    std::condition_variable done_;
    bool finished_ = false; // guarded by done_lock_
    std::thread thread_;
};

// The body of every channel thread: raises its priority and runs the task's open, run and
// close. 0 at once for a null thread object or one without a task.
uint32_t channel_thread_proc(thr* t);

} // namespace peltra
