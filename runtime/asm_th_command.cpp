/*
 * Pairs an owned command clone with a borrowed signal, forwarding execution to the clone and
 * handing out the signal by reference.
 */
#include "runtime/asm_th_command.h"

asm_th_command::asm_th_command(const clonable_cmd& cmd, const win_sig_base& sig)
    : cmd_(cmd.clone()), sig_(&sig)
{
}

// Clones the command because unique_ptr cannot be copied.
asm_th_command::asm_th_command(const asm_th_command& other)
    : win_th_cmd(other), cmd_(other.cmd_->clone()), sig_(other.sig_)
{
}

asm_th_command::~asm_th_command() = default;

bool asm_th_command::do_cmd()
{
    return cmd_->do_cmd();
}

win_th_cmd* asm_th_command::clone_win_th_cmd() const
{
    return new asm_th_command(*this);
}

const win_sig_base& asm_th_command::get_signal() const
{
    return *sig_;
}
