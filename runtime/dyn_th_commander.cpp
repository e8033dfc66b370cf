/*
 * Runs one wait cycle at a time over a list of tagged commands. select_cmd takes the order from
 * turn_order, waits on the signals in that order and runs the command whose signal was set.
 * current_ carries the turn into the next cycle; add, remove and shuffle(false) put it back to 0.
 */
#include "runtime/dyn_th_commander.h"

#include <atomic>
#include <vector>

#include "platform/os/sleep.h"
#include "runtime/command_turn.h"
#include "runtime/tagged_cmd_container.h"

namespace {

// Shared by every commander of the process; the first tag is 1.
std::atomic<std::uint32_t> next_cmd_tag{0};

} // namespace

dyn_th_commander::dyn_th_commander() : cmds_(std::make_unique<tagged_cmd_container>()) {}

dyn_th_commander::dyn_th_commander(const dyn_th_commander& other)
    : dyn_th_configurator(other), current_(other.current_),
      cmds_(std::make_unique<tagged_cmd_container>(*other.cmds_))
{
}

dyn_th_commander& dyn_th_commander::operator=(const dyn_th_commander& other)
{
    if (this != &other) {
        *cmds_ = *other.cmds_;
        current_ = other.current_;
    }
    return *this;
}

dyn_th_commander::~dyn_th_commander() = default;

bool dyn_th_commander::add(const win_th_cmd& cmd, unsigned long& tag)
{
    if (cmds_->full())
        return false;
    // Drawn after the full check, so a refused add uses up no tag.
    std::uint32_t t = next_cmd_tag.fetch_add(1) + 1;
    cmds_->append(cmd, t);
    tag = t;
    current_ = 0;
    return true;
}

bool dyn_th_commander::remove(unsigned long tag)
{
    if (!cmds_->erase(static_cast<std::uint32_t>(tag)))
        return false;
    current_ = 0;
    return true;
}

bool dyn_th_commander::select_cmd(unsigned long ms)
{
    // With nothing to wait on, the sleep keeps the caller's loop from spinning.
    if (cmds_->size() == 0) {
        os::sleep_unless_stopped(static_cast<std::uint32_t>(ms));
        return false;
    }
    const auto order = turn_order(cmds_->size(), current_);
    const long r = wait_in_turn(
        order, [this](std::size_t i) -> const win_sig_base& { return cmds_->at(i).get_signal(); },
        ms);
    // Stored before the command runs, because the command may replace this list and its current_
    // through update_cmd_list. With four commands and current 1 the order is 0, 2, 3, 1; r = 2
    // then runs position 3 and leaves current_ at 2.
    current_ = r < 0 ? 0 : static_cast<std::uint32_t>(r);
    return r >= 0 && cmds_->at(order[static_cast<std::size_t>(r)]).do_cmd();
}

void dyn_th_commander::shuffle(bool on)
{
    if (!on)
        current_ = 0;
}

unsigned long dyn_th_commander::size() const
{
    return cmds_->size();
}
