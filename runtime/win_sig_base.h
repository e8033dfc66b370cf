// A signal that can be waited on: the wait handle behind it is what win_dispatcher collects.
#pragma once

#include "runtime/abstract_signal.h"
#include "runtime/tholm_export.h"

class THOLM64_API win_sig_base : public abstract_signal
{
  public:
    win_sig_base() = default;
    win_sig_base(const win_sig_base&) = default;
    win_sig_base& operator=(const win_sig_base&) = default;
    ~win_sig_base() override;

    // The wait handle; null when the signal could not be created.
    operator void*() const { return _get(); }

  protected:
    virtual void* _get() const = 0;
};
