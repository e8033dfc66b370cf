// A list of tagged, signalled commands and one wait cycle over them. Tags are unique across
// the process until the counter wraps. Belongs to the thread that calls select_cmd.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/dyn_th_configurator.h"
#include "runtime/tholm_export.h"

class tagged_cmd_container;

class THOLM64_API dyn_th_commander : public dyn_th_configurator
{
  public:
    dyn_th_commander();
    // Clones with the same tags, and the same current.
    dyn_th_commander(const dyn_th_commander& other);
    dyn_th_commander& operator=(const dyn_th_commander& other);
    ~dyn_th_commander() override;

    // Keeps a clone under the next process-wide tag; false (tag unchanged) with 64 held.
    bool add(const win_th_cmd& cmd, unsigned long& tag) override;
    bool remove(unsigned long tag) override;
    // One cycle: the command at current waits last; runs the first whose signal is set and
    // returns its result. The list keeps its order; current is the winner's position in the
    // wait order. After a failed wait it sleeps ms unless the thread is asked to stop.
    bool select_cmd(unsigned long ms);
    void shuffle(bool on);
    unsigned long size() const;

  private:
    std::uint32_t current_ = 0;
    std::unique_ptr<tagged_cmd_container> cmds_;
};
