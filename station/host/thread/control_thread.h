// The body of the host thread: opens the link at its start, waits for received bytes or its
// stop signal, checks the link after every 550 ms of quiet (and counts it up whenever the
// host's bytes arrive) and closes the link at its end. Reports may be forwarded from any
// thread; close from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/thread_context.h"
#include "runtime/win_sig.h"
#include "station/host/binding/proxy_comm_controller.h"
#include "station/host/protocol/protocol_handler.h"
#include "station/host/protocol/protocol_state.h"

class comm_base;

class control_thread : public thread_context
{
  public:
    enum link_state_value : std::uint32_t
    {
        constructed = 0,
        starting = 1,
        waiting = 2,
        down = 3,
        up = 4,
        ended = 5,
    };

    static constexpr unsigned long quiet_ms = 550;

    // link: borrowed; null means the process-wide binding's facade.
    explicit control_thread(comm_base* link = nullptr, protocol_state::clock_fn clock = {});
    ~control_thread() override;
    control_thread(const control_thread&) = delete;
    control_thread& operator=(const control_thread&) = delete;

    // Host thread. False when the link cannot be opened (run is then skipped).
    bool initialize() override;
    void run() override;
    // Host thread, also after a failed initialize: the handler stops queueing and forgets its
    // input before the receiver is unregistered and the link closed.
    void cleanup() override;
    // Any thread: the host thread leaves its loop. The stop is never taken back.
    void close() const override;

    void report_status(std::int32_t count, std::uint32_t clock);
    void report_served(std::uint32_t request_id, std::int32_t position);
    void report_failed(std::uint32_t request_id, bool second_kind);
    void report_covered(std::uint32_t request_id, std::uint32_t covering_id);

    std::uint32_t link_state() const { return link_state_.load(); }
    protocol_state session_state() const { return handler_.state(); }
    // Waits in steps of 510 ms until the link is connected (true) or the stop is set (false).
    bool wait_for_connection();

    protocol_handler& handler() { return handler_; }

  private:
    std::atomic<std::uint32_t> link_state_{constructed};
    win_sig stop_;
    proxy_comm_controller own_link_;
    comm_base* link_;
    protocol_handler handler_;
};
