// The built-in command that makes a dynamic processor take over its pending command list
// when the list-changed signal fires. Runs on the processor's thread. Internal.
#pragma once

#include "runtime/win_th_cmd.h"

class dynamic_cmd_processor;

class manage_cmd_list_cmd : public win_th_cmd
{
  public:
    explicit manage_cmd_list_cmd(dynamic_cmd_processor* processor) : processor_(processor) {}
    manage_cmd_list_cmd(const manage_cmd_list_cmd&) = default;
    ~manage_cmd_list_cmd() override;

    bool do_cmd() override;
    win_th_cmd* clone_win_th_cmd() const override;
    const win_sig_base& get_signal() const override;

  private:
    dynamic_cmd_processor* processor_;
};
