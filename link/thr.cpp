/*
 * Runs a borrowed task on its own thread and waits for its end. The thread body executes the task,
 * then sets finished_ under done_lock_, where join waits for it. The task must be set before start
 * and told to stop before join, which otherwise waits as long as the task runs.
 */
#include "link/thr.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "link/tsk.h"
#include "platform/net/process_support.h"

namespace peltra {

namespace {

constexpr auto join_limit = std::chrono::milliseconds(100 * 50);

} // namespace

thr::~thr()
{
    join();
}

void thr::set_task(tsk* task)
{
    if (!is_running())
        task_ = task;
}

bool thr::start()
{
    // A thread that has ended stays joinable until join, so only after that does start make a new
    // one.
    if (thread_.joinable())
        return true;
    {
        std::lock_guard guard(done_lock_);
        // Cleared before the thread exists; done later, it could overwrite the true set by a short
        // task.
        finished_ = false;
    }
    try {
        thread_ = std::thread([this] {
            channel_thread_proc(this);
            finished();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool thr::is_running() const
{
    std::lock_guard guard(done_lock_);
    return thread_.joinable() && !finished_;
}

void thr::join()
{
    if (!thread_.joinable())
        return;
    {
        std::unique_lock guard(done_lock_);
        if (!done_.wait_for(guard, join_limit, [this] { return finished_; }))
            std::fprintf(stderr,
                         "link: a channel thread did not end within %lld ms of its stop; "
                         "waiting for it\n",
                         static_cast<long long>(join_limit.count()));
    }
    // Reached with done_lock_ released, because the thread needs it in finished before it can end.
    thread_.join();
}

void thr::finished()
{
    std::lock_guard guard(done_lock_);
    finished_ = true;
    done_.notify_all();
}

uint32_t channel_thread_proc(thr* t)
{
    if (t == nullptr || t->task() == nullptr)
        return 0;
    net::set_up_channel_thread("link-channel");
    // An exception that left a std::thread body would end the process.
    try {
        t->task()->execute();
    } catch (...) {
        std::fprintf(stderr, "link: a channel task ended with an exception\n");
    }
    return 0;
}

} // namespace peltra
