/*
 * Drives two camera chains, the trigger, the data log, the request server and a command thread as
 * one unit. start and stop pick their work from acquire_ and use_left_, which set_mode and
 * set_side hold fixed while started_ is set, so a stop takes the same branch as its start. run and
 * halt are a second pair with their own flag, running_; they switch the chains to acquisition mode
 * without touching acquire_ or the data log. shutdown ends a run first, then stops, then releases
 * the chains.
 */
#include "station/acquisition/controllers/dc_controller.h"

#include "platform/imaging/imaging.h"
#include "runtime/win_th_cmd.h"
#include "runtime/win_th_commander.h"

namespace {

// Frames of 128 lines, and the trigger's second constant.
constexpr std::uint32_t frame_lines = 128;
constexpr std::uint32_t trigger_constant = 10;
// The command thread is asked to close, then given 6 × 100 ms before it is stopped.
constexpr unsigned long stop_poll_ms = 100;
constexpr unsigned long stop_polls = 5;

} // namespace

dc_controller::~dc_controller()
{
    stop_command_thread();
}

void dc_controller::set_mode(std::uint8_t acquire)
{
    if (started_)
        return;
    acquire_ = acquire ? 1 : 0;
    left_.set_mode(acquire);
    right_.set_mode(acquire);
}

void dc_controller::start()
{
    // A second start would reopen the data log and restart the chains under a running
    // acquisition.
    if (started_)
        return;
    trigger_.restart_counter3();
    trigger_.configure(frame_lines, trigger_constant);
    if (acquire_) {
        // The log opens before the cameras start and closes after they stop, so its start and stop
        // records enclose whatever is logged between.
        logger_.start();
        left_.start();
        right_.start();
        start_command_thread();
    } else if (use_left_) {
        left_.start();
    } else {
        right_.start();
    }
    started_ = 1;
}

void dc_controller::stop()
{
    trigger_.restart_counter3();
    if (acquire_) {
        left_.stop();
        right_.stop();
        stop_command_thread();
        logger_.stop();
        server_.stop();
    } else if (use_left_) {
        left_.stop();
    } else {
        right_.stop();
    }
    trigger_.configure(frame_lines, trigger_constant);
    // Cleared last, so mode and side stay fixed until the chains have stopped.
    started_ = 0;
}

void dc_controller::init(std::uint8_t index, std::uint64_t*, std::uint8_t gige)
{
    left_.init(index, &left_id_, gige);
    right_.init(index, &right_id_, gige);
    left_.set_debug_log(1);
    right_.set_debug_log(0);
    // No commands: the thread only waits for its close.
    processor_.set_commander(win_th_commander());
    processor_.enable_shuffling(true);
    // The server is given each chain's proxy, so this one attachment still holds after a mode
    // switch changes the grabber behind it.
    server_.attach_grabber(left_.get_grabber(), 1);
    server_.attach_grabber(right_.get_grabber(), 2);
    trigger_.configure(frame_lines, trigger_constant);
}

void dc_controller::shutdown()
{
    // stop alone would not end a run: with acquire_ at 0 it stops one chain and leaves the command
    // thread going.
    if (running_)
        halt();
    stop();
    left_.shutdown();
    right_.shutdown();
    server_.stop();
}

void dc_controller::set_simulation(std::uint8_t on)
{
    left_.set_simulation(on);
    right_.set_simulation(on);
    logger_.log_simulation(on);
}

void dc_controller::run()
{
    trigger_.configure(frame_lines, trigger_constant);
    // Mode goes before start, because a chain's start resets only its current grabber; the other
    // way round, the track ring would keep frames of an earlier run.
    left_.set_mode(1);
    right_.set_mode(1);
    left_.start();
    right_.start();
    start_command_thread();
    running_ = 1;
}

void dc_controller::halt()
{
    stop_command_thread();
    left_.stop();
    right_.stop();
    server_.stop();
    trigger_.configure(frame_lines, trigger_constant);
    // A chain ignores a mode switch while its digitizer runs, so both stops come first.
    left_.set_mode(0);
    right_.set_mode(0);
    running_ = 0;
}

void dc_controller::request_image(image_request request)
{
    logger_.note_request(request);
    server_.request_image(request);
}

void dc_controller::request_image_recorded(image_request request, std::uint32_t position)
{
    // The record takes position, not the request's own: a request for 4321 passed with 4300 is
    // logged at 4300.
    logger_.log_request(request, position);
    server_.request_image_unlogged(request, position);
}

void dc_controller::grab_counts(std::uint32_t* left, std::uint32_t* right, std::uint32_t* frames,
                                std::uint8_t check, const string_source* strings)
{
    // Receives each grabber's first position and is then dropped; only the last positions go out.
    std::uint32_t first = 0;
    left_.get_grabber()->positions(&first, left);
    right_.get_grabber()->positions(&first, right);
    *frames = server_.check_camera_sync(check != 0, strings);
}

void dc_controller::set_side(std::uint8_t use_left)
{
    if (started_)
        return;
    use_left_ = use_left ? 1 : 0;
}

grabber* dc_controller::current_grabber()
{
    if (started_ || acquire_)
        return nullptr;
    return use_left_ ? left_.get_grabber() : right_.get_grabber();
}

void dc_controller::set_ppi(std::uint32_t ppi)
{
    server_.set_ppi(ppi);
    // The server reaches each chain's current grabber only; after a halt, or in set-up mode,
    // that is the set-up grabber, and the track rings would measure the next run at the old
    // PPI.
    left_.set_ppi(ppi);
    right_.set_ppi(ppi);
}

void dc_controller::poll_mergers()
{
    server_.poll_mergers();
}

void dc_controller::serve_requests()
{
    server_.serve_requests();
}

void dc_controller::poll_positions()
{
    server_.poll_positions();
}

void dc_controller::read_temperatures(double* left, double* right)
{
    *left = 0.0;
    *right = 0.0;
    // Before init both ids are 0 and the inquiry leaves the 0.0 stored above.
    imaging::dig_inquire_feature(left_id_, imaging::feature_inquire_value, L"DeviceTemperature",
                                 imaging::feature_type_double, left);
    imaging::dig_inquire_feature(right_id_, imaging::feature_inquire_value, L"DeviceTemperature",
                                 imaging::feature_type_double, right);
}

void dc_controller::set_line_scale(float scale)
{
    left_.set_line_scale(scale);
    right_.set_line_scale(scale);
}

void dc_controller::log_sample()
{
    if (acquire_)
        logger_.log_if_changed();
}

void dc_controller::show_monitor()
{
    logger_.show_monitor();
}

void dc_controller::start_command_thread()
{
    if (engine_.running())
        return;
    // The processor is the body of the thread, so it must be set before go.
    engine_.set_context(&processor_);
    engine_.go(0);
}

void dc_controller::stop_command_thread()
{
    // A close fired with no thread to take it would end the next thread at once.
    if (!engine_.running())
        return;
    // Closing first lets the thread end by itself while slow_kill polls.
    processor_.close();
    engine_.slow_kill(stop_poll_ms, stop_polls);
}
