// The JPEG converter: makes the JPEG copy of every served image on a thread of its own, so
// that serving never waits for compression. One process-wide instance. start, stop and
// pending_count come from the user-interface thread, pause and resume from the thread that
// starts or stops an acquisition, queue from the threads that serve images; all may overlap.
#pragma once

#include <cstdint>
#include <mutex>

#include "runtime/command_processor.h"
#include "runtime/thread_engine.h"
#include "station/acquisition/imagefiles/signalled_queue.h"

class convert_image_cmd;
class win_sig;

class img_convertor
{
  public:
    // Thread priorities the converter runs at: lowered while an acquisition runs, raised to
    // catch up when one ends with conversions waiting, normal otherwise.
    static constexpr int low_priority = -2;
    static constexpr int normal_priority = 0;
    static constexpr int catch_up_priority = 2;

    img_convertor();
    // Stops the thread (finishing or dropping the queue as start was told) and deletes the
    // jobs still queued.
    virtual ~img_convertor();

    img_convertor(const img_convertor&) = delete;
    img_convertor& operator=(const img_convertor&) = delete;

    // Starts the converter thread unless it runs. At stop it converts every waiting job, or
    // with fastquit drops them.
    void start(bool fastquit);
    // Closes the converter thread and waits for it to end, however long the queue takes.
    void stop();
    // Queues the conversion of the served image id. Its paths are fixed now, from the session
    // folders current at this moment.
    void queue(std::uint32_t id);
    // An acquisition starts: lowers the priority and fixes the paths of every waiting job
    // before the new session's folders open. Conversions go on meanwhile.
    void pause();
    // The acquisition ended: normal priority, or the catch-up priority while jobs wait.
    void resume();
    std::uint32_t pending_count() const;

    // Runs the oldest waiting job; false when none waits. Converter thread.
    bool convert_one();
    // Deletes every waiting job without converting it.
    void discard_waiting();
    // Set while jobs wait.
    const win_sig& queue_signal() const { return jobs_.signal(); }
    // The priority the converter has set for its thread (normal while it does not run).
    int priority_level() const;

  private:
    // Moves the thread to level; both guarded by priority_lock_.
    void set_level(int level);
    bool running() const { return engine_.running(); }

    mutable std::mutex priority_lock_;
    bool paused_ = false;                      // guarded by priority_lock_
    int level_ = normal_priority;              // guarded by priority_lock_
    signalled_queue<convert_image_cmd*> jobs_; // owns what it holds
    command_processor processor_;
    thread_engine engine_;
};
