// A frame source without a camera: synthesises 512 x 128 frames and hands them to its grabber
// about every 25 ms, on a thread of its own (a command processor alternating between making
// a frame and delivering it). start, stop and attach on the caller's thread.
#pragma once

#include <cstdint>

#include "runtime/command_processor.h"
#include "runtime/thread_engine.h"
#include "runtime/win_sig.h"
#include "station/acquisition/grabbers/digitizer.h"
#include "station/acquisition/imagefiles/signalled_queue.h"

class mem_buf_proxy;

class sim_digitizer : public digitizer
{
  public:
    // number: 0 for the first simulated digitizer, 1 for the second (64 brighter).
    explicit sim_digitizer(std::uint32_t number);
    // Stops the thread and waits for it before the queue goes.
    ~sim_digitizer() override;
    sim_digitizer(const sim_digitizer&) = delete;
    sim_digitizer& operator=(const sim_digitizer&) = delete;

    // Nothing while running; after a stop, waits for the old thread first.
    void start() override;
    // Asks the thread to end; does not wait.
    void stop() override;
    // Only while stopped and only once.
    void attach_grabber(::grabber* target) override;
    bool is_running() override;

    std::uint32_t number() const { return number_; }
    const win_sig& generate_signal() const { return generate_; }
    const win_sig& frame_signal() const { return frames_.signal(); }
    // The digitizer's thread: queues a frame (owned by the queue until taken) and hands the
    // oldest to the grabber.
    void push_frame(mem_buf_proxy* frame);
    void transfer_oldest();
    void clear_frames();

  private:
    void wait_for_thread();

    thread_engine engine_;
    command_processor processor_;
    win_sig generate_;
    signalled_queue<mem_buf_proxy*> frames_;
    std::uint32_t number_;
    bool stopping_ = false;
};
