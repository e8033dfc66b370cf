/*
 * Runs the simulated frame source: start gives the processor to the engine and fires the generate
 * signal, and the two commands, built on this object, work on its frame queue. The queue owns a
 * frame until it is taken, and whoever takes it deletes it. stop only requests the end, so the
 * waiting is left to the next start or to the destructor.
 */
#include "station/acquisition/mil/sim_digitizer.h"

#include "runtime/win_th_commander.h"
#include "station/acquisition/mil/generate_frame_cmd.h"
#include "station/acquisition/mil/transfer_frame_cmd.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

constexpr unsigned long processor_timeout_ms = 2000;
constexpr unsigned long wait_forever = 0xFFFFFFFF;

} // namespace

sim_digitizer::sim_digitizer(std::uint32_t number) : number_(number)
{
    win_th_commander commander;
    commander.add(generate_frame_cmd(this));
    commander.add(transfer_frame_cmd(this));
    processor_.set_commander(commander);
    processor_.set_timeout(processor_timeout_ms);
}

sim_digitizer::~sim_digitizer()
{
    // The thread must have ended before the queue is emptied, or it could still push or take
    // frames.
    stop();
    wait_for_thread();
    clear_frames();
}

void sim_digitizer::wait_for_thread()
{
    // Set by stop and cleared here, so each requested stop is waited for once.
    if (stopping_) {
        engine_.wait_on_exit(wait_forever);
        stopping_ = false;
    }
}

void sim_digitizer::attach_grabber(::grabber* target)
{
    if (!engine_.running() && grabber() == nullptr && target != nullptr) {
        set_grabber(target);
    }
}

void sim_digitizer::start()
{
    wait_for_thread();
    if (engine_.running()) {
        return;
    }
    engine_.set_context(&processor_);
    // Drops frames left over from the previous run before the new thread can deliver them.
    clear_frames();
    engine_.go(0);
    generate_.fire();
}

void sim_digitizer::stop()
{
    if (engine_.running()) {
        processor_.close();
        stopping_ = true;
    }
}

bool sim_digitizer::is_running()
{
    return engine_.running();
}

void sim_digitizer::push_frame(mem_buf_proxy* frame)
{
    frames_.push(frame);
}

void sim_digitizer::transfer_oldest()
{
    mem_buf_proxy* frame = nullptr;
    if (frames_.try_pop(frame)) {
        deliver(*frame);
        delete frame;
    }
}

void sim_digitizer::clear_frames()
{
    signalled_queue<mem_buf_proxy*>::list_type taken;
    frames_.take_all(taken);
    for (mem_buf_proxy* frame : taken) {
        delete frame;
    }
}
