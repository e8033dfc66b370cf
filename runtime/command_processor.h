// A thread body that waits on the signals of a fixed set of commands and runs the one whose
// signal fires, until its close command ends it. initialize, run, cleanup and every command
// run on the processor's thread; close() from any thread. The set_* calls are for the owner
// while the processor is not initialised; they take no lock and rely on that refusal.
#pragma once

#include <atomic>
#include <memory>

#include "runtime/clonable_cmd.h"
#include "runtime/cmd_processor.h"
#include "runtime/tholm_export.h"
#include "runtime/win_th_commander.h"

class THOLM64_API command_processor : public cmd_processor
{
  public:
    // Holds only its close command.
    command_processor();
    // Does not stop a running thread: the owner stops the engine first.
    ~command_processor() override;

    // Refused while initialised; keeps a clone of c, or none for nullptr.
    bool set_initialize_command(const clonable_cmd* c);
    bool set_cleanup_command(const clonable_cmd* c);
    // Refused while initialised; takes clones of w's commands and adds a new close command,
    // last in the list and current.
    bool set_commander(const win_th_commander& w);

    // The initialise command's result, true without one.
    bool initialize() override;
    // Cycles until the close command ran or the thread is asked to stop.
    void run() override;
    // Runs the clean-up command (result ignored) and clears the close signal.
    void cleanup() override;

  private:
    void add_close_command();

    std::unique_ptr<clonable_cmd> init_cmd_;
    std::unique_ptr<clonable_cmd> cleanup_cmd_;
    win_th_commander commander_;
    std::atomic<bool> initialised_{false};
};
