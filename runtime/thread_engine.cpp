/*
 * Starts, polls and joins one worker thread, whose state callers and worker share through running_
 * under lock_. go sets that flag before it lets the thread loose, and run_engine clears it after
 * the body's last step, so waiting means polling the flag. An ended body still leaves a thread
 * object behind, which reap or the next go joins.
 */
#include "runtime/thread_engine.h"

#include <algorithm>
#include <string>

#include "platform/os/os_log.h"
#include "platform/os/os_thread.h"
#include "platform/os/sleep.h"
#include "runtime/thread_context.h"

namespace {

constexpr unsigned long poll_step_ms = 20;

unsigned long polls_for(unsigned long ms)
{
    // Whole steps only: 50 ms gives 2 polls, and 0 still gives 1.
    return std::max(1ul, ms / poll_step_ms);
}

} // namespace

// Holds the context for the life of one thread body.
class thread_engine_helper
{
  public:
    explicit thread_engine_helper(thread_context* c) : context_(c) {}
    void perform() { context_->perform_task(); }

  private:
    thread_context* context_;
};

thread_engine::thread_engine() = default;

thread_engine::~thread_engine()
{
    kill(100);
    // kill returns early when the body has already ended, so its thread object is still to be
    // joined.
    reap();
}

bool thread_engine::set_context(thread_context* c)
{
    auto_locker guard(&lock_);
    if (!c || naked_running())
        return false;
    context_ = c;
    id_ = 0;
    return true;
}

bool thread_engine::go(int priority)
{
    auto_locker guard(&lock_);
    if (naked_running())
        return true;
    if (!context_)
        return false;
    // The previous body has ended (running_ is false), so this join is short.
    if (thread_)
        thread_->join();
    auto t = std::make_unique<os::os_thread>();
    thread_context* c = context_;
    if (!t->create([this, c] { run_engine(c); }, "thread_engine"))
        return false;
    t->set_priority(std::clamp(priority, -15, 15));
    // Set before the thread is let loose: set afterwards, it could overwrite the false left by a
    // body that ended quickly.
    context_->set_alive(true);
    running_ = true;
    id_ = t->id();
    thread_ = std::move(t);
    thread_->go();
    return true;
}

bool thread_engine::running() const
{
    auto_locker guard(&lock_);
    return naked_running();
}

bool thread_engine::wait_on_exit(unsigned long ms) const
{
    if (!running())
        return true;
    return poll_until_stopped(polls_for(ms));
}

bool thread_engine::kill(unsigned int ms)
{
    if (!running())
        return false;
    if (poll_until_stopped(polls_for(ms))) {
        reap();
        return false;
    }
    return nuke_it();
}

bool thread_engine::slow_kill(unsigned long ms, unsigned long n)
{
    for (unsigned long i = 0; i <= n && running(); ++i)
        wait_on_exit(ms);
    kill(static_cast<unsigned int>(ms));
    reap();
    return true;
}

void thread_engine::boost(int delta)
{
    auto_locker guard(&lock_);
    if (naked_running())
        thread_->set_priority(thread_->priority() + delta);
}

void thread_engine::run_engine(thread_context* c)
{
    thread_engine_helper helper(c);
    helper.perform();
    free_resources();
}

void thread_engine::free_resources()
{
    auto_locker guard(&lock_);
    running_ = false;
    id_ = 0;
}

bool thread_engine::nuke_it()
{
    {
        auto_locker guard(&lock_);
        // The body may have ended between the last poll and this lock; then no stop request is
        // needed.
        if (!naked_running()) {
            reap();
            return false;
        }
        os::log_line(("thread " + std::to_string(id_) +
                      " did not end in time; asking it to stop and waiting for it")
                         .c_str());
        thread_->request_stop();
    }
    // Waits outside the locked block, because the worker needs lock_ in free_resources to clear
    // running_. Each round is 50 polls.
    while (!poll_until_stopped(polls_for(1000))) {
    }
    reap();
    return true;
}

void thread_engine::reap()
{
    std::unique_ptr<os::os_thread> finished;
    {
        auto_locker guard(&lock_);
        if (naked_running())
            return;
        // Moving the pointer out under the lock lets just one of several callers join; the others
        // find null.
        finished = std::move(thread_);
    }
    if (finished)
        finished->join();
}

bool thread_engine::poll_until_stopped(unsigned long polls) const
{
    for (unsigned long i = 0; i < polls; ++i) {
        os::sleep_ms(poll_step_ms);
        if (!running())
            return true;
    }
    return false;
}
