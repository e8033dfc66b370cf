// A member of a chain: copies share the chain, a default-constructed controller starts a new
// one, and the last controller to go runs the chain's terminal command once, on its thread.
// get_tag and set_terminal_cmd are serialised per controller; setting the terminal command
// through two controllers of one chain at once is for the callers to avoid.
#pragma once

#include <memory>

#include "runtime/tholm_export.h"

class chain_controller_imp;
class clonable_cmd;

class THOLM64_API chain_controller
{
  public:
    chain_controller();
    chain_controller(const chain_controller& other);
    // Joins other's chain, leaving (and perhaps ending) its own; nothing when both share one.
    chain_controller& operator=(const chain_controller& other);
    virtual ~chain_controller();

    // The chain's id; ids are not reused until the counter wraps.
    unsigned long get_tag() const;
    // Keeps a clone of cmd as the chain's terminal command, deleting the previous one.
    void set_terminal_cmd(const clonable_cmd& cmd);

  private:
    std::unique_ptr<chain_controller_imp> imp_;
};
