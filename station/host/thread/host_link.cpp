/*
 * Couples a bridge around the caller's target to a host thread for the holder's lifetime. Both
 * constructors end in start, which attaches the bridge and launches the engine; the destructor
 * ends the thread before it detaches the bridge. Without a context, calls do nothing and
 * is_connected answers false.
 */
#include "station/host/thread/host_link.h"

#include "runtime/thread_engine.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/thread/control_thread.h"

namespace {

// With end_waits, slow_kill gets 5 waits of 100 ms, about 500 ms in all.
constexpr unsigned long end_wait_ms = 100;
constexpr unsigned long end_waits = 5;

} // namespace

host_link::host_link(acq_target* target)
    : bridge_(std::make_unique<acq_bridge>(target)), engine_(host_engine_global::get()),
      context_(host_context_global::get())
{
    // The methods test only the context, so a missing engine must clear it too.
    if (!engine_)
        context_ = nullptr;
    start();
}

host_link::host_link(acq_target* target, thread_engine& engine, control_thread& context)
    : bridge_(std::make_unique<acq_bridge>(target)), engine_(&engine), context_(&context)
{
    start();
}

void host_link::start()
{
    if (!context_)
        return;
    // Set before go, so the thread's first message already finds the bridge.
    context_->handler().set_listener(bridge_.get());
    engine_->set_context(context_);
    engine_->go(0);
}

host_link::~host_link()
{
    if (!context_)
        return;
    // The engine cannot end a thread by force: when the waits run out it asks the thread to
    // stop and waits for it, so the host thread always finishes its cleanup and never ends
    // holding a lock.
    engine_->slow_kill(end_wait_ms, end_waits);
    // Only once the thread has ended: the bridge is deleted next, while the handler lives on.
    context_->handler().set_listener(nullptr);
}

void host_link::stop()
{
    if (context_)
        context_->close();
}

bool host_link::is_connected() const
{
    return context_ && context_->link_state() == control_thread::up;
}

void host_link::report_status(std::int32_t count, std::uint32_t clock)
{
    if (context_)
        context_->report_status(count, clock);
}

void host_link::report_served(std::uint32_t request_id, std::int32_t position)
{
    if (context_)
        context_->report_served(request_id, position);
}

void host_link::report_failed(std::uint32_t request_id)
{
    if (context_)
        context_->report_failed(request_id, false);
}

void host_link::report_failed_second_kind(std::uint32_t request_id)
{
    if (context_)
        context_->report_failed(request_id, true);
}

void host_link::report_covered(std::uint32_t request_id, std::uint32_t covering_id)
{
    if (context_)
        context_->report_covered(request_id, covering_id);
}
