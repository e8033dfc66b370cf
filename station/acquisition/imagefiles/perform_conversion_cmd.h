// The converter thread's command: selected while the job queue's signal is set, it converts up
// to 21 jobs and hands control back to the processor, which selects it again at once while
// jobs still wait, so a close request is seen between batches.
#pragma once

#include "runtime/win_th_cmd.h"

class img_convertor;

class perform_conversion_cmd : public win_th_cmd
{
  public:
    static constexpr int jobs_per_selection = 21;

    // The converter is not owned and must outlive the command and its clones.
    explicit perform_conversion_cmd(img_convertor* convertor) : convertor_(convertor) {}
    ~perform_conversion_cmd() override;

    // Converts until no job waits or 21 were run; the last conversion's answer.
    bool do_cmd() override;
    win_th_cmd* clone_win_th_cmd() const override;
    // The job queue's signal.
    const win_sig_base& get_signal() const override;

  private:
    img_convertor* convertor_;
};
