// The shared record of one chain: its id, its terminal command and the number of controller
// implementations that share it. Internal.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/clonable_cmd.h"

class chain_tag
{
  public:
    chain_tag();
    virtual ~chain_tag();

    chain_tag(const chain_tag&) = delete;
    chain_tag& operator=(const chain_tag&) = delete;

    std::uint32_t id() const { return id_; }
    // Keeps a clone of cmd; the previous terminal command is deleted without running.
    void set_terminal(const clonable_cmd& cmd) { terminal_.reset(cmd.clone()); }

    void acquire() { ++references_; }
    // Drops one reference; the last one runs the terminal command (its result ignored) and
    // deletes the chain, on the calling thread.
    static void release(chain_tag* tag);

  private:
    const std::uint32_t id_;
    std::unique_ptr<clonable_cmd> terminal_;
    std::atomic<std::int32_t> references_{1};
};
