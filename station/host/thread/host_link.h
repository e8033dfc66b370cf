// The main dialog's handle on the host link: starts the host thread with a bridge to the
// dialog, stops it and forwards the dialog's reports. Built, stopped and destroyed on the
// user-interface thread; the reports come from any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "station/core/globals/process_global.h"

class acq_bridge;
class acq_target;
class control_thread;
class thread_engine;

// The host thread's engine and body, rows 13 and 14 of the process-wide objects.
using host_engine_global = process_global<thread_engine>;
using host_context_global = process_global<control_thread>;

class host_link
{
  public:
    // The process-wide host thread; does nothing more when the process declares none.
    explicit host_link(acq_target* target);
    // A host thread of the caller's, which must outlive the holder.
    host_link(acq_target* target, thread_engine& engine, control_thread& context);
    // Waits for the host thread to end (it is asked to first, by stop), then detaches and
    // deletes the bridge.
    ~host_link();
    host_link(const host_link&) = delete;
    host_link& operator=(const host_link&) = delete;

    // The host thread leaves its loop, resets the protocol and closes the link.
    void stop();
    bool is_connected() const;

    void report_status(std::int32_t count, std::uint32_t clock);
    void report_served(std::uint32_t request_id, std::int32_t position);
    void report_failed(std::uint32_t request_id);
    void report_failed_second_kind(std::uint32_t request_id);
    void report_covered(std::uint32_t request_id, std::uint32_t covering_id);

  private:
    void start();

    std::unique_ptr<acq_bridge> bridge_;
    thread_engine* engine_;   // not owned; null without a process-wide host thread
    control_thread* context_; // not owned; likewise
};
