// A command that a command processor runs when the command's signal fires.
#pragma once

#include "runtime/clonable_cmd.h"
#include "runtime/tholm_export.h"

class win_sig_base;

class THOLM64_API win_th_cmd : public clonable_cmd
{
  public:
    win_th_cmd() = default;
    win_th_cmd(const win_th_cmd&) = default;
    win_th_cmd& operator=(const win_th_cmd&) = default;
    ~win_th_cmd() override;

    // Returns clone_win_th_cmd().
    clonable_cmd* clone() const override;
    // A new heap copy, owned by the caller.
    virtual win_th_cmd* clone_win_th_cmd() const = 0;
    // The signal that selects this command. Owned elsewhere; it must outlive every processor
    // holding a clone, and all clones return the same signal.
    virtual const win_sig_base& get_signal() const = 0;
};
