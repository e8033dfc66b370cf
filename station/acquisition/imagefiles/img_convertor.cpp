/*
 * Queues conversions and runs them one by one on a converter thread. start gives the processor a
 * command for the work and a clean-up command chosen by fastquit; jobs pass through jobs_ to
 * convert_one, which runs and deletes them. pause and resume do not stop the work: they shift the
 * thread's priority, with paused_ and level_ kept under priority_lock_.
 */
#include "station/acquisition/imagefiles/img_convertor.h"

#include <memory>

#include "runtime/win_th_commander.h"
#include "station/acquisition/imagefiles/clean_img_convertor_cmd.h"
#include "station/acquisition/imagefiles/convert_image_cmd.h"
#include "station/acquisition/imagefiles/erase_img_convertor_cmd.h"
#include "station/acquisition/imagefiles/perform_conversion_cmd.h"

namespace {

// No time limit: stop finishes every waiting conversion.
constexpr unsigned long wait_for_ever = 0xFFFFFFFF;

} // namespace

img_convertor::img_convertor() = default;

img_convertor::~img_convertor()
{
    stop();
    discard_waiting();
}

void img_convertor::start(bool fastquit)
{
    if (running())
        return;
    if (fastquit) {
        const erase_img_convertor_cmd cleanup(this);
        processor_.set_cleanup_command(&cleanup);
    } else {
        const clean_img_convertor_cmd cleanup(this);
        processor_.set_cleanup_command(&cleanup);
    }
    win_th_commander commander;
    commander.add(perform_conversion_cmd(this));
    processor_.set_commander(commander);
    processor_.enable_shuffling(true);
    engine_.set_context(&processor_);
    // Held across go, so that no pause or resume can change the priority before level_ matches the
    // new thread.
    std::lock_guard guard(priority_lock_);
    if (!engine_.go(normal_priority))
        return;
    // The thread starts at normal priority; an acquisition that is running keeps it low.
    level_ = normal_priority;
    if (paused_)
        set_level(low_priority);
}

void img_convertor::stop()
{
    if (!running())
        return;
    processor_.close();
    engine_.wait_on_exit(wait_for_ever);
    // Taken only after the wait: the ending thread may need this lock in convert_one, and holding
    // it earlier would block both for ever.
    std::lock_guard guard(priority_lock_);
    level_ = normal_priority;
}

void img_convertor::queue(std::uint32_t id)
{
    auto job = std::make_unique<convert_job>();
    job->id = id;
    job->make_paths();
    jobs_.push(new convert_image_cmd(std::move(job)));
}

void img_convertor::pause()
{
    if (!running())
        return;
    std::lock_guard guard(priority_lock_);
    if (paused_)
        return;
    // Commands leave the queue first, so the converter thread cannot pop and delete one while its
    // paths are being made.
    signalled_queue<convert_image_cmd*>::list_type waiting;
    jobs_.take_all(waiting);
    for (convert_image_cmd* cmd : waiting)
        if (convert_job* job = cmd->job())
            job->make_paths();
    jobs_.append(std::move(waiting));
    paused_ = true;
    set_level(low_priority);
}

void img_convertor::resume()
{
    if (!running())
        return;
    std::lock_guard guard(priority_lock_);
    paused_ = false;
    set_level(jobs_.size() != 0 ? catch_up_priority : normal_priority);
}

std::uint32_t img_convertor::pending_count() const
{
    return static_cast<std::uint32_t>(jobs_.size());
}

bool img_convertor::convert_one()
{
    convert_image_cmd* taken = nullptr;
    if (!jobs_.try_pop(taken))
        return false;
    // Read before the conversion: with two jobs waiting, the first pop leaves 1 and the second 0,
    // so the second restores normal priority.
    const bool last = jobs_.size() == 0;
    const std::unique_ptr<convert_image_cmd> cmd(taken);
    const bool result = cmd->do_cmd();
    if (last) {
        // The catch-up is over; while paused the thread stays low.
        std::lock_guard guard(priority_lock_);
        if (!paused_)
            set_level(normal_priority);
    }
    return result;
}

void img_convertor::discard_waiting()
{
    signalled_queue<convert_image_cmd*>::list_type waiting;
    jobs_.take_all(waiting);
    for (convert_image_cmd* cmd : waiting)
        delete cmd;
}

int img_convertor::priority_level() const
{
    std::lock_guard guard(priority_lock_);
    return level_;
}

void img_convertor::set_level(int level)
{
    if (level == level_)
        return;
    // The engine is given the change, not the level: from 1 to 3 it gets 2. level_ must therefore
    // match the thread, and callers hold priority_lock_.
    engine_.boost(level - level_);
    level_ = level;
}
