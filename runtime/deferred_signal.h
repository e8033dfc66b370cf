// A one-shot timer signal: fire() makes it signalled delay milliseconds later, and it stays
// signalled until clear(). fire, clear and waits may come from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/timer_fd.h"
#include "runtime/tholm_export.h"
#include "runtime/win_sig_base.h"

class THOLM64_API deferred_signal : public win_sig_base
{
  public:
    // Delay 100 ms.
    deferred_signal();
    explicit deferred_signal(unsigned long delay);
    ~deferred_signal() override;

    deferred_signal(const deferred_signal&) = delete;
    deferred_signal& operator=(const deferred_signal&) = delete;

    // Starts (or restarts) the delay; a delay of 0 is signalled at once.
    void fire() const override;
    // Makes an armed signal non-signalled and stops it firing later; otherwise no effect.
    void clear() const override;

    // Milliseconds; applies from the next fire().
    void set_delay(unsigned long delay);
    unsigned long get_delay() const;

  protected:
    void* _get() const override;

  private:
    mutable std::atomic<bool> armed_{false};
    os::timer_fd timer_;
    std::atomic<std::uint32_t> delay_;
};
