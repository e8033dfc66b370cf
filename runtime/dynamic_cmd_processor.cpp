/*
 * Runs a command loop over active_ while other threads edit pending_ under lock_. Each successful
 * add_cmd or remove_cmd fires list_changed_; the built-in manage command waits on that signal and
 * calls update_cmd_list on the loop's thread, which copies pending_ over active_. The set-up
 * commands can be replaced until initialize() and again after cleanup().
 */
#include "runtime/dynamic_cmd_processor.h"

#include "platform/os/thread_stop.h"
#include "runtime/close_cmd_processor_cmd.h"
#include "runtime/manage_cmd_list_cmd.h"

namespace {

std::unique_ptr<clonable_cmd> clone_of(const clonable_cmd* c)
{
    return std::unique_ptr<clonable_cmd>(c ? c->clone() : nullptr);
}

} // namespace

dynamic_cmd_processor::dynamic_cmd_processor()
{
    auto_locker guard(&lock_);
    pending_.add(close_cmd_processor_cmd(this), close_tag_);
    pending_.add(manage_cmd_list_cmd(this), manage_tag_);
    // The first list is copied directly, since the manage command can react to list_changed_ only
    // once it is in active_ itself.
    active_ = pending_;
}

dynamic_cmd_processor::~dynamic_cmd_processor()
{
    auto_locker guard(&lock_);
    if (pending_.remove(manage_tag_))
        list_changed_.fire();
    if (pending_.remove(close_tag_))
        list_changed_.fire();
    active_ = pending_;
}

bool dynamic_cmd_processor::add_cmd(const win_th_cmd& cmd, unsigned long& tag)
{
    auto_locker guard(&lock_);
    if (!pending_.add(cmd, tag))
        return false;
    list_changed_.fire();
    return true;
}

bool dynamic_cmd_processor::remove_cmd(unsigned long tag)
{
    auto_locker guard(&lock_);
    if (!pending_.remove(tag))
        return false;
    list_changed_.fire();
    return true;
}

bool dynamic_cmd_processor::set_init_cmd(const clonable_cmd* c)
{
    if (initialised_)
        return false;
    init_cmd_ = clone_of(c);
    return true;
}

bool dynamic_cmd_processor::set_cleanup_cmd(const clonable_cmd* c)
{
    if (initialised_)
        return false;
    cleanup_cmd_ = clone_of(c);
    return true;
}

bool dynamic_cmd_processor::set_timeout_cmd(const clonable_cmd* c)
{
    if (initialised_)
        return false;
    timeout_cmd_ = clone_of(c);
    return true;
}

bool dynamic_cmd_processor::initialize()
{
    // Set before the command runs and kept even when it returns false, so set-up stays refused
    // until cleanup().
    initialised_ = true;
    return init_cmd_ ? init_cmd_->do_cmd() : true;
}

void dynamic_cmd_processor::run()
{
    start();
    while (is_running() && !os::thread_stop::requested()) {
        // A time-out, a failed wait and a command that returns false all give false here, and each
        // sends the turn back to position 0, as switching shuffling off does after every cycle.
        if (!active_.select_cmd(get_timeout()) || !is_shuffling())
            active_.shuffle(false);
        if (timeout_cmd_)
            timeout_cmd_->do_cmd();
    }
}

void dynamic_cmd_processor::cleanup()
{
    // Done first, so the close signal is cleared even when the clean-up command throws.
    cmd_processor::cleanup();
    // A clean-up command that throws must not leave the processor initialised, refusing every
    // later set-up; the thread body reports the exception.
    try {
        if (cleanup_cmd_)
            cleanup_cmd_->do_cmd();
    } catch (...) {
        initialised_ = false;
        throw;
    }
    initialised_ = false;
}

void dynamic_cmd_processor::update_cmd_list()
{
    // Copy and clear share one lock with add_cmd and remove_cmd. A change made before it is in the
    // copy; one made after it fires the signal again, so no change is lost between the two steps.
    auto_locker guard(&lock_);
    active_ = pending_;
    list_changed_.clear();
}
