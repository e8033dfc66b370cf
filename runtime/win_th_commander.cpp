#include "runtime/win_th_commander.h"

#include "platform/os/sleep.h"
#include "platform/os/thread_stop.h"
#include "runtime/win_dispatcher.h"
#include "runtime/win_th_cmd.h"

// The command at current waits last, so it loses every tie. The list always becomes the wait
// order of the cycle that ran, so current again names the command that ran and the rotation
// goes on: a command whose signal stays set cannot keep the others (the close command among
// them) waiting for more than one cycle.

namespace {

constexpr long wait_failed = -1;

} // namespace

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
    const auto wait_ms = static_cast<std::uint32_t>(ms);
    const std::size_t n = cmds_.size();
    if (n == 0) {
        os::sleep_unless_stopped(wait_ms);
        return false;
    }
    if (current_ >= n)
        current_ = 0;
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i != current_)
            order.push_back(i);
    }
    order.push_back(current_);
    win_dispatcher d;
    for (std::size_t i : order)
        d.add(cmds_[i]->get_signal());
    long r = d.select(ms);
    if (r < 0 || r >= static_cast<long>(n)) {
        current_ = 0;
        // A failed wait returns at once; sleeping the time-out keeps the loop from spinning.
        if (r == wait_failed && !os::thread_stop::requested())
            os::sleep_unless_stopped(wait_ms);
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
