// A wait for the first of up to 64 signals. Belongs to one thread: add and select are not
// synchronised. It does not own the signals: each must outlive its use here.
#pragma once

#include <memory>

#include "runtime/dispatcher.h"
#include "runtime/tholm_export.h"

class win_sig_base;
class win_dispatcher_imp;

class THOLM64_API win_dispatcher : public dispatcher
{
  public:
    win_dispatcher();
    // The same signals in the same order.
    win_dispatcher(const win_dispatcher& other);
    win_dispatcher& operator=(const win_dispatcher&) = delete;
    ~win_dispatcher() override;

    // Appends s; false, adding nothing, when 64 signals are held already.
    bool add(const win_sig_base& s);

    // The position of the signalled signal (the lowest when several are), 258 when ms elapse
    // first, -1 when there are no signals, a signal has no handle, the wait fails or the
    // calling thread is asked to stop. 0xFFFFFFFF waits for ever. Never fires or clears.
    long select(unsigned long ms) const override;

  private:
    std::unique_ptr<win_dispatcher_imp> imp_;
};
