// One controller's hold on a chain, with a lock of its own. Internal.
#pragma once

#include "runtime/locker.h"

class chain_tag;
class clonable_cmd;

class chain_controller_imp
{
  public:
    // Starts a new chain.
    chain_controller_imp();
    // Joins other's chain.
    explicit chain_controller_imp(const chain_controller_imp& other);
    chain_controller_imp& operator=(const chain_controller_imp&) = delete;
    // Releases the chain.
    virtual ~chain_controller_imp();

    // Leaves the own chain for other's; nothing when both share one already.
    void join(const chain_controller_imp& other);
    unsigned long tag() const;
    void set_terminal(const clonable_cmd& cmd);

  private:
    chain_tag* chain_; // shared by reference count
    Locker lock_;
};
