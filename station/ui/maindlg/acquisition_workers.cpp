#include "station/ui/maindlg/acquisition_workers.h"

#include <pthread.h>

namespace {

void name_thread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace

acquisition_workers::~acquisition_workers()
{
    stop();
    join();
}

void acquisition_workers::start(acquisition_work* work)
{
    std::lock_guard pair(pair_lock_);
    // A second start of a running acquisition keeps its pair.
    if (active_ && merger_poll_.joinable())
        return;
    // The previous pair has been told to stop; it must be gone before the new one uses the
    // controller, or two threads would poll the same mergers.
    if (merger_poll_.joinable())
        merger_poll_.join();
    if (request_serve_.joinable())
        request_serve_.join();
    work_ = work;
    active_ = true;
    merger_poll_ = std::thread([this, work] { merger_poll_loop(work); });
    request_serve_ = std::thread([this, work] { request_serve_loop(work); });
}

void acquisition_workers::stop()
{
    {
        std::lock_guard lock(wake_lock_);
        active_ = false;
    }
    wake_.notify_all();
    acquisition_work* work = nullptr;
    {
        std::lock_guard pair(pair_lock_);
        work = work_;
    }
    // The serve thread may sleep inside the server until it stops; the owner stopped the
    // acquisition first, so this only makes sure.
    if (work)
        work->wake();
}

void acquisition_workers::join()
{
    std::lock_guard pair(pair_lock_);
    if (merger_poll_.joinable())
        merger_poll_.join();
    if (request_serve_.joinable())
        request_serve_.join();
    work_ = nullptr;
}

void acquisition_workers::notify()
{
    {
        std::lock_guard lock(wake_lock_);
        ++notified_;
    }
    wake_.notify_all();
}

int acquisition_workers::threads() const
{
    std::lock_guard pair(pair_lock_);
    return (merger_poll_.joinable() ? 1 : 0) + (request_serve_.joinable() ? 1 : 0);
}

void acquisition_workers::merger_poll_loop(acquisition_work* work)
{
    name_thread("merger-poll");
    ++running_;
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(wake_lock_);
        seen = notified_;
    }
    std::uint64_t polls = 1;
    while (active_) {
        // Each request can close at most one group, so one poll per request delivered since
        // the last wake (and one more) takes every decision they made.
        for (std::uint64_t n = 0; n < polls && active_; ++n)
            work->poll_mergers();
        std::unique_lock lock(wake_lock_);
        wake_.wait_for(lock, poll_wait, [&] { return notified_ != seen || !active_; });
        polls = notified_ - seen + 1;
        seen = notified_;
    }
    --running_;
}

void acquisition_workers::request_serve_loop(acquisition_work* work)
{
    name_thread("request-serve");
    ++running_;
    while (active_) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(wake_lock_);
            seen = notified_;
        }
        if (work->serve_idle()) {
            // Before the first request the server does not block: sleep here instead, until a
            // request or the stop comes.
            std::unique_lock lock(wake_lock_);
            wake_.wait_for(lock, idle_wait, [&] { return notified_ != seen || !active_; });
            continue;
        }
        work->serve_requests();
    }
    --running_;
}
