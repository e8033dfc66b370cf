#include "runtime/dyn_th_commander.h"

#include <atomic>
#include <vector>

#include "platform/os/sleep.h"
#include "platform/os/thread_stop.h"
#include "runtime/tagged_cmd_container.h"
#include "runtime/win_dispatcher.h"

namespace {

constexpr long wait_failed = -1;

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
    const auto wait_ms = static_cast<std::uint32_t>(ms);
    const std::size_t n = cmds_->size();
    if (n == 0) {
        os::sleep_unless_stopped(wait_ms);
        return false;
    }
    if (current_ >= n)
        current_ = 0;
    std::vector<win_th_cmd*> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i != current_)
            order.push_back(&cmds_->at(i));
    }
    order.push_back(&cmds_->at(current_));
    win_dispatcher d;
    for (win_th_cmd* cmd : order)
        d.add(cmd->get_signal());
    long r = d.select(ms);
    if (r < 0 || r >= static_cast<long>(n)) {
        current_ = 0;
        if (r == wait_failed && !os::thread_stop::requested())
            os::sleep_unless_stopped(wait_ms);
        return false;
    }
    current_ = static_cast<std::uint32_t>(r);
    return order[static_cast<std::size_t>(r)]->do_cmd();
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
