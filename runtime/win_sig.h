// A manual-reset event: signalled from fire() until clear(), seen by every waiter. fire, clear
// and waits may come from any thread.
#pragma once

#include <memory>

#include "runtime/tholm_export.h"
#include "runtime/win_sig_base.h"

class win_sig_imp;

class THOLM64_API win_sig : public win_sig_base
{
  public:
    // A new event, not signalled.
    win_sig();
    // Works on a duplicate of the handle h; the caller keeps and closes its own handle.
    explicit win_sig(void* const h);
    ~win_sig() override;

    win_sig(const win_sig&) = delete;
    win_sig& operator=(const win_sig&) = delete;

    void fire() const override;
    void clear() const override;

  private:
    void* _get() const override;

    std::unique_ptr<win_sig_imp> imp_;
};
