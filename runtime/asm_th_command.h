// A signalled command assembled from a plain command and a signal. Its clones share the
// signal and run separate copies of the command. One thread at a time.
#pragma once

#include <memory>

#include "runtime/tholm_export.h"
#include "runtime/win_th_cmd.h"

class THOLM64_API asm_th_command : public win_th_cmd
{
  public:
    // Keeps cmd.clone() and the address of sig, which must outlive this command and its clones.
    asm_th_command(const clonable_cmd& cmd, const win_sig_base& sig);
    asm_th_command(const asm_th_command& other);
    asm_th_command& operator=(const asm_th_command&) = delete;
    ~asm_th_command() override;

    bool do_cmd() override;
    win_th_cmd* clone_win_th_cmd() const override;
    const win_sig_base& get_signal() const override;

  private:
    std::unique_ptr<clonable_cmd> cmd_;
    const win_sig_base* sig_; // not owned
};
