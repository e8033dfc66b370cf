#include "runtime/manage_cmd_list_cmd.h"

#include "runtime/dynamic_cmd_processor.h"

manage_cmd_list_cmd::~manage_cmd_list_cmd() = default;

// The update replaces the active list, and with it this clone: nothing of this object is
// used after the call.
bool manage_cmd_list_cmd::do_cmd()
{
    processor_->update_cmd_list();
    return true;
}

win_th_cmd* manage_cmd_list_cmd::clone_win_th_cmd() const
{
    return new manage_cmd_list_cmd(*this);
}

const win_sig_base& manage_cmd_list_cmd::get_signal() const
{
    return processor_->list_changed_;
}
