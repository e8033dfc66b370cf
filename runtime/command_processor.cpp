#include "runtime/command_processor.h"

#include "platform/os/thread_stop.h"
#include "runtime/close_cmd_processor_cmd.h"

namespace {

std::unique_ptr<clonable_cmd> clone_of(const clonable_cmd* c)
{
    return std::unique_ptr<clonable_cmd>(c ? c->clone() : nullptr);
}

} // namespace

command_processor::command_processor()
{
    add_close_command();
}

command_processor::~command_processor() = default;

bool command_processor::set_initialize_command(const clonable_cmd* c)
{
    if (initialised_)
        return false;
    init_cmd_ = clone_of(c);
    return true;
}

bool command_processor::set_cleanup_command(const clonable_cmd* c)
{
    if (initialised_)
        return false;
    cleanup_cmd_ = clone_of(c);
    return true;
}

bool command_processor::set_commander(const win_th_commander& w)
{
    if (initialised_)
        return false;
    if (&w == &commander_)
        return true;
    commander_ = w;
    add_close_command();
    return true;
}

bool command_processor::initialize()
{
    initialised_ = true;
    return init_cmd_ ? init_cmd_->do_cmd() : true;
}

void command_processor::run()
{
    start();
    while (is_running() && !os::thread_stop::requested()) {
        if (!commander_.select_cmd(get_timeout()) || !is_shuffling())
            commander_.shuffle(false);
    }
}

void command_processor::cleanup()
{
    // However the clean-up command ends, the processor goes back to its initial state: left
    // initialised with its close signal set, it would refuse every later set-up and a restart
    // would close at once. The thread body reports the exception.
    try {
        if (cleanup_cmd_)
            cleanup_cmd_->do_cmd();
    } catch (...) {
        cmd_processor::cleanup();
        initialised_ = false;
        throw;
    }
    cmd_processor::cleanup();
    initialised_ = false;
}

void command_processor::add_close_command()
{
    commander_.add(close_cmd_processor_cmd(this));
}
