// What every command processor shares: the running flag, the close signal, the wait time-out
// and the shuffling switch. close() may come from any thread; set_timeout and
// enable_shuffling are read by the loop at its next cycle.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/tholm_export.h"
#include "runtime/thread_context.h"
#include "runtime/win_sig.h"

class THOLM64_API cmd_processor : public thread_context
{
  public:
    cmd_processor() = default;
    ~cmd_processor() override;

    cmd_processor(const cmd_processor&) = delete;
    cmd_processor& operator=(const cmd_processor&) = delete;

    // Clears the close signal, so a processor started again is not closed at once.
    void cleanup() override;
    // Fires the close signal; the close command then ends the loop.
    void close() const override;

    void start() const { running_ = true; }
    bool is_running() const { return running_; }
    // Milliseconds per wait cycle; 0xFFFFFFFF waits for ever.
    void set_timeout(unsigned long ms) { timeout_ = static_cast<std::uint32_t>(ms); }
    unsigned long get_timeout() const { return timeout_; }
    void enable_shuffling(bool on) { shuffling_ = on; }
    bool is_shuffling() const { return shuffling_; }

  protected:
    const win_sig& close_signal() const { return close_signal_; }

  private:
    friend class close_cmd_processor_cmd;

    void stop() const { running_ = false; }

    mutable std::atomic<bool> running_{false};
    win_sig close_signal_;
    std::atomic<std::uint32_t> timeout_{1000};
    std::atomic<bool> shuffling_{true};
};
