// Hands the simulated digitizer's oldest queued frame to its grabber and asks for the next
// one. Runs on the simulated digitizer's thread; its signal is the frame queue's.
#pragma once

#include "runtime/win_th_cmd.h"

class sim_digitizer;

class transfer_frame_cmd : public win_th_cmd
{
  public:
    explicit transfer_frame_cmd(sim_digitizer* owner) : owner_(owner) {}

    bool do_cmd() override;
    win_th_cmd* clone_win_th_cmd() const override;
    const win_sig_base& get_signal() const override;

  private:
    sim_digitizer* owner_;
};
