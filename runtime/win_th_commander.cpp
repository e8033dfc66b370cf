#include "runtime/win_th_commander.h"

#include "platform/os/sleep.h"
#include "runtime/command_turn.h"
#include "runtime/win_th_cmd.h"

// The command at current waits last, so it loses every tie. The list always becomes the wait
// order of the cycle that ran, so current again names the command that ran and the rotation
// goes on: a command whose signal stays set cannot keep the others (the close command among
// them) waiting for more than one cycle.

win_th_commander::win_th_commander(const win_th_commander& other) : win_th_configurator(other)
{
    assign(other);
    current_ = 0;
}

win_th_commander& win_th_commander::operator=(const win_th_commander& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

win_th_commander::~win_th_commander() = default;

void win_th_commander::add(const win_th_cmd& cmd)
{
    cmds_.emplace_back(cmd.clone_win_th_cmd());
    current_ = static_cast<std::uint32_t>(cmds_.size() - 1);
}

bool win_th_commander::select_cmd(unsigned long ms)
{
    if (cmds_.empty()) {
        os::sleep_unless_stopped(static_cast<std::uint32_t>(ms));
        return false;
    }
    const auto order = turn_order(cmds_.size(), current_);
    const long r = wait_in_turn(
        order, [this](std::size_t i) -> const win_sig_base& { return cmds_[i]->get_signal(); }, ms);
    if (r < 0) {
        current_ = 0;
        return false;
    }
    adopt_order(order);
    current_ = static_cast<std::uint32_t>(r);
    return cmds_[current_]->do_cmd();
}

void win_th_commander::adopt_order(const std::vector<std::size_t>& order)
{
    std::vector<std::unique_ptr<win_th_cmd>> reordered;
    reordered.reserve(order.size());
    for (std::size_t i : order)
        reordered.push_back(std::move(cmds_[i]));
    cmds_ = std::move(reordered);
}

void win_th_commander::shuffle(bool on)
{
    if (!on)
        current_ = 0;
}

void win_th_commander::clear()
{
    cmds_.clear();
}

void win_th_commander::assign(const win_th_commander& other)
{
    clear();
    cmds_.reserve(other.cmds_.size());
    for (const auto& cmd : other.cmds_)
        cmds_.emplace_back(cmd->clone_win_th_cmd());
}
