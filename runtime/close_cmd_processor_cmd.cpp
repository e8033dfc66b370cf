/*
 * Stops the processor it points to; clones copy that pointer, so the processor must outlive them
 * all.
 */
#include "runtime/close_cmd_processor_cmd.h"

#include "runtime/cmd_processor.h"

close_cmd_processor_cmd::~close_cmd_processor_cmd() = default;

bool close_cmd_processor_cmd::do_cmd()
{
    processor_->stop();
    return true;
}

win_th_cmd* close_cmd_processor_cmd::clone_win_th_cmd() const
{
    return new close_cmd_processor_cmd(*this);
}

const win_sig_base& close_cmd_processor_cmd::get_signal() const
{
    // Returned by reference: the signal belongs to the processor.
    return processor_->close_signal_;
}
