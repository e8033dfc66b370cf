/*
 * Takes a runnable through Init, Run and Done on a separate thread. set_Runnable creates the
 * thread and either leaves it ready for RunIt or lets it go at once; InternalStartup then works
 * through the phases there, and its result becomes the exit code. The owner follows progress
 * through the atomic state, flags and exit code. An earlier thread is joined before its runnable
 * is replaced.
 */
#include "runtime/executor.h"

#include <exception>

#include "platform/os/os_log.h"
#include "platform/os/os_thread.h"
#include "runtime/runnable.h"

namespace {

constexpr unsigned long no_status = 0xFFFFFFFFul;
constexpr unsigned long still_active = 259;

} // namespace

Executor::Executor() = default;

Executor::~Executor()
{
    // release_thread joins without a time limit, so Close comes first to give Run() the chance to
    // return.
    int s = state_;
    if (runnable_ && s >= ready && s <= running)
        runnable_->Close();
    release_thread();
}

bool Executor::set_Runnable(Runnable* r, bool start_now)
{
    int s = state_;
    if (s == started || s == running)
        return false;
    // Must precede the change of runnable_, which the earlier thread may still be reading.
    release_thread();
    runnable_ = r;
    init_result_ = false;
    if (!r) {
        state_ = idle;
        return false;
    }
    // State and runnable are in place before the thread can run.
    state_ = start_now ? started : ready;
    // Set before creation, so that a thread which ends quickly cannot have its own false
    // overwritten.
    thread_active_ = true;
    auto t = std::make_unique<os::os_thread>();
    if (!t->create(
            [this] {
                // The code is stored before the flag drops, so get_Status never pairs an ended
                // thread with an exit code not yet written.
                exit_code_ = static_cast<std::uint32_t>(startup(this));
                thread_active_ = false;
            },
            "executor")) {
        thread_active_ = false;
        state_ = idle;
        return false;
    }
    thread_ = std::move(t);
    if (start_now)
        thread_->go();
    return true;
}

bool Executor::RunIt(int priority)
{
    if (state_ == ready && runnable_ && thread_) {
        // InternalStartup gives up unless it finds started, so the state changes before go().
        state_ = started;
        thread_->set_priority(priority);
        thread_->go();
        return true;
    }
    // Nothing was ready to start: a repeated call during started or running is still true, while
    // idle or finished gives false.
    int s = state_;
    return s == started || s == running;
}

unsigned long Executor::get_Status()
{
    int s = state_;
    if (s == idle || s == ready || !thread_)
        return no_status;
    return thread_active_ ? still_active : exit_code_.load();
}

bool Executor::get_InitStatus()
{
    return init_result_;
}

bool Executor::is_Running()
{
    return state_ == running;
}

void Executor::Terminate()
{
    if (state_ >= started && thread_ && thread_active_) {
        os::log_line("executor: asking its thread to stop");
        thread_->request_stop();
    }
}

unsigned long Executor::startup(Executor* e)
{
    return e ? e->InternalStartup() : no_status;
}

unsigned long Executor::InternalStartup()
{
    if (state_ != started || !runnable_)
        return no_status;
    unsigned long code = 0;
    try {
        init_result_ = runnable_->Init();
        // A false Init skips Run and leaves the code at 0, but Done still follows.
        if (init_result_) {
            state_ = running;
            code = runnable_->Run();
        }
    } catch (...) {
        os::log_line("executor: runnable ended by exception");
        code = no_status;
    }
    // A separate try keeps the code from Run when Done throws, and the state still reaches
    // finished.
    try {
        runnable_->Done();
    } catch (...) {
        os::log_line("executor: Done ended by exception");
    }
    state_ = finished;
    return code;
}

// A thread that never ran is let go without running; every thread is joined, never left
// running or destroyed while joinable.
void Executor::release_thread()
{
    if (!thread_)
        return;
    thread_->cancel();
    thread_->join();
    thread_.reset();
}
