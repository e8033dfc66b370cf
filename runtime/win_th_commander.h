// A fixed list of signalled commands and one wait cycle over them. Belongs to the thread
// that calls select_cmd; never shared while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/tholm_export.h"
#include "runtime/win_th_configurator.h"

class win_th_cmd;

class THOLM64_API win_th_commander : public win_th_configurator
{
  public:
    win_th_commander() = default;
    // Clones of the other's commands in order; starts with current 0.
    win_th_commander(const win_th_commander& other);
    // Replaces the commands by clones of the other's and keeps current.
    win_th_commander& operator=(const win_th_commander& other);
    ~win_th_commander() override;

    // Keeps a clone, which waits last in the next cycle.
    void add(const win_th_cmd& cmd) override;
    // One cycle: waits up to ms for the signals, the command at current last, and runs the
    // first whose signal is set. True only when a command ran and returned true. After a
    // failed wait it sleeps ms (unless the thread is asked to stop), so no loop spins. Only
    // the first 64 commands of the wait order are waited on.
    bool select_cmd(unsigned long ms);
    // false puts current back to 0; true changes nothing.
    void shuffle(bool on);

  private:
    void clear();
    void assign(const win_th_commander& other);
    void adopt_order(const std::vector<std::size_t>& order);

    std::vector<std::unique_ptr<win_th_cmd>> cmds_;
    std::uint32_t current_ = 0;
};
