// The built-in command that ends a processor's loop when its close signal fires. Runs on the
// processor's thread. Internal to the library.
#pragma once

#include "runtime/win_th_cmd.h"

class cmd_processor;

class close_cmd_processor_cmd : public win_th_cmd
{
  public:
    explicit close_cmd_processor_cmd(const cmd_processor* processor) : processor_(processor) {}
    close_cmd_processor_cmd(const close_cmd_processor_cmd&) = default;
    ~close_cmd_processor_cmd() override;

    // Clears the processor's running flag.
    bool do_cmd() override;
    win_th_cmd* clone_win_th_cmd() const override;
    const win_sig_base& get_signal() const override;

  private:
    const cmd_processor* processor_;
};
