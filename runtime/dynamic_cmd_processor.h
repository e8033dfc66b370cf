// A command processor whose command set can change while it runs: other threads add and
// remove tagged commands in a pending list under a lock and fire the list-changed signal; the
// processor's own thread then takes the pending list over. An optional time-out command runs
// after every wait cycle. add_cmd, remove_cmd and close from any thread; the set_* calls
// for the owner while the processor is not initialised.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/clonable_cmd.h"
#include "runtime/cmd_processor.h"
#include "runtime/dyn_th_commander.h"
#include "runtime/locker.h"
#include "runtime/tholm_export.h"
#include "runtime/win_sig.h"

class THOLM64_API dynamic_cmd_processor : public cmd_processor
{
  public:
    // Holds its close and list-management commands.
    dynamic_cmd_processor();
    // Does not stop a running thread: the owner stops the engine first.
    ~dynamic_cmd_processor() override;

    // false (tag unchanged) when 64 commands are pending, the two built-in ones included.
    bool add_cmd(const win_th_cmd& cmd, unsigned long& tag);
    // false, firing nothing, when no pending command has the tag.
    bool remove_cmd(unsigned long tag);

    // Refused while initialised; keep a clone, or none for nullptr.
    bool set_init_cmd(const clonable_cmd* c);
    bool set_cleanup_cmd(const clonable_cmd* c);
    bool set_timeout_cmd(const clonable_cmd* c);

    bool initialize() override;
    // Cycles until the close command ran or the thread is asked to stop; the time-out
    // command runs after every cycle.
    void run() override;
    void cleanup() override;

  private:
    friend class manage_cmd_list_cmd;

    // On the processor's thread: active becomes a copy of pending.
    void update_cmd_list();

    dyn_th_commander active_;  // processor's thread only
    dyn_th_commander pending_; // guarded by lock_
    Locker lock_;
    win_sig list_changed_;
    unsigned long close_tag_ = 0;
    unsigned long manage_tag_ = 0;
    std::unique_ptr<clonable_cmd> timeout_cmd_;
    std::unique_ptr<clonable_cmd> init_cmd_;
    std::unique_ptr<clonable_cmd> cleanup_cmd_;
    std::atomic<bool> initialised_{false};
};
