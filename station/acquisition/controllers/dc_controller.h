// The station's acquisition engine as the main dialog and the host link see it: the left and
// the right camera chain, the trigger, the data logger, the image request server and a command
// thread, driven through dcc_base (start/stop for ordinary acquisitions and set-up mode) and
// run/halt (the host's direct form and the test mode). Created at system start, shut down and
// deleted at system stop.
//
// Threads: the user-interface thread (start and stop of the system, set-up mode, samples,
// counts, temperatures, the monitor), the host thread (the host's start, stop, run, requests
// and status), the merger-poll and request-serve threads (poll_mergers, serve_requests). The
// main dialog never starts and stops from two threads at once; everything below locks for
// itself.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/command_processor.h"
#include "runtime/thread_engine.h"
#include "station/acquisition/controllers/acq_controller.h"
#include "station/acquisition/controllers/dcc_base.h"
#include "station/acquisition/datalog/dc_logger.h"
#include "station/acquisition/requests/image_request.h"
#include "station/acquisition/requests/image_request_server.h"
#include "station/acquisition/trigger/camera_trigger_2.h"

class grabber;
class string_source;

class dc_controller : public dcc_base
{
  public:
    // Reads log.cfg (through the logger) and the request server's settings.
    dc_controller() = default;
    // Waits for the command thread; the owner calls shutdown first.
    ~dc_controller() override;
    dc_controller(const dc_controller&) = delete;
    dc_controller& operator=(const dc_controller&) = delete;

    // Ignored while started.
    void set_mode(std::uint8_t acquire) override;
    // Ignored while started. Acquisition mode: trigger, data log, both chains and the command
    // thread; set-up mode: the chosen chain only.
    void start() override;
    void stop() override;
    // Both chains (left first: the factory makes the first digitizer the left camera), the
    // command thread's commands, the request server's grabbers and the trigger. identifier is
    // not used: the controller keeps both cameras' ids.
    void init(std::uint8_t index, std::uint64_t* identifier, std::uint8_t gige) override;
    // Halts a run, stops, releases both digitizers and stops the request server.
    void shutdown() override;
    // Both chains, and a data-log record of the switch.
    void set_simulation(std::uint8_t on) override;

    // The host's direct acquisition: both chains in acquisition mode and grabbing, the
    // command thread running, no data log.
    void run();
    // Ends run: chains stopped and back in set-up mode.
    void halt();
    // The request becomes the latest data-log record (not written), then goes to the server.
    void request_image(image_request request);
    // The request is written to the data log, then given to the server unlogged.
    void request_image_recorded(image_request request, std::uint32_t position);
    // The last position held by each chain's grabber; frames from the camera sync check.
    void grab_counts(std::uint32_t* left, std::uint32_t* right, std::uint32_t* frames,
                     std::uint8_t check, const string_source* strings);
    // Ignored while started.
    void set_side(std::uint8_t use_left);
    // The set-up chain's grabber proxy; null while started or in acquisition mode.
    grabber* current_grabber();
    // The request server's grabbers and both track rings, whichever grabber each chain serves.
    void set_ppi(std::uint32_t ppi);
    void poll_mergers();
    void serve_requests();
    void poll_positions();
    // The cameras' "DeviceTemperature"; 0.0 for a camera that does not answer.
    void read_temperatures(double* left, double* right);
    void set_line_scale(float scale);
    // The periodic data-log sample, in acquisition mode only.
    void log_sample();
    void show_monitor();

    bool running() const { return running_.load() != 0; }
    bool started() const { return started_.load() != 0; }
    bool acquire() const { return acquire_.load() != 0; }
    bool use_left() const { return use_left_.load() != 0; }
    acq_controller& left() { return left_; }
    acq_controller& right() { return right_; }
    dc_logger& logger() { return logger_; }
    image_request_server& request_server() { return server_; }
    std::uint64_t left_identifier() const { return left_id_; }
    std::uint64_t right_identifier() const { return right_id_; }
    bool command_thread_running() const { return engine_.running(); }

  private:
    void start_command_thread();
    // Closes the command processor and waits until its thread has ended.
    void stop_command_thread();

    // The flags are single values the host and user-interface threads both read.
    std::atomic<std::uint8_t> running_{0};
    std::atomic<std::uint8_t> started_{0};
    std::atomic<std::uint8_t> acquire_{0};
    std::atomic<std::uint8_t> use_left_{1};
    // The processor is the body of the engine's thread: it is built first and destroyed
    // last, after the engine has joined the thread.
    command_processor processor_;
    thread_engine engine_;
    acq_controller left_;
    acq_controller right_;
    camera_trigger_2 trigger_;
    dc_logger logger_;
    image_request_server server_;
    std::uint64_t left_id_ = 0;
    std::uint64_t right_id_ = 0;
};
