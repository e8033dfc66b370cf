#include "station/host/thread/control_thread.h"

#include "platform/os/thread_stop.h"
#include "runtime/win_dispatcher.h"

namespace {

constexpr long stop_index = 0;
constexpr long input_index = 1;
constexpr long timed_out = 258;
constexpr unsigned long connection_poll_ms = 510;

} // namespace

control_thread::control_thread(comm_base* link, protocol_state::clock_fn clock)
    : link_(link ? link : &own_link_), handler_(link_, std::move(clock))
{
}

control_thread::~control_thread() = default;

bool control_thread::initialize()
{
    link_state_ = starting;
    link_->set_receiver(&handler_);
    handler_.enable();
    if (!link_->open())
        return false;
    handler_.set_key(link_->channel_key());
    return true;
}

void control_thread::run()
{
    link_state_ = up;
    win_dispatcher waits;
    waits.add(stop_);
    waits.add(handler_.input_signal());
    for (;;) {
        const long result = waits.select(quiet_ms);
        if (result == stop_index)
            return;
        if (result == input_index) {
            // The host's bytes prove the link. No check runs while they keep coming, so a
            // host that never pauses for 550 ms would otherwise keep the state a failed
            // check left.
            if (handler_.process_input())
                link_state_ = up;
        } else if (result == timed_out)
            link_state_ = handler_.check_link() ? up : down;
        else if (os::thread_stop::requested())
            // The engine gave up waiting and asked the thread to end: every wait now fails at
            // once, so waiting again would spin instead of reaching cleanup.
            return;
    }
}

void control_thread::cleanup()
{
    link_state_ = ended;
    handler_.reset();
    link_->clear_receiver(&handler_);
    link_->close();
}

void control_thread::close() const
{
    stop_.fire();
}

void control_thread::report_status(std::int32_t count, std::uint32_t clock)
{
    handler_.report_status(count, clock);
}

void control_thread::report_served(std::uint32_t request_id, std::int32_t position)
{
    handler_.report_served(request_id, position);
}

void control_thread::report_failed(std::uint32_t request_id, bool second_kind)
{
    handler_.report_failed(request_id, second_kind);
}

void control_thread::report_covered(std::uint32_t request_id, std::uint32_t covering_id)
{
    handler_.report_covered(request_id, covering_id);
}

bool control_thread::wait_for_connection()
{
    link_state_ = waiting;
    win_dispatcher waits;
    waits.add(stop_);
    for (;;) {
        if (link_->is_connected())
            return true;
        const long result = waits.select(connection_poll_ms);
        if (result == stop_index || (result != timed_out && os::thread_stop::requested()))
            return false;
    }
}
