/*
 * Keeps an ordered list of owned command clones and runs them one after another. Commands enter
 * through clone(), whether by add or by copying another list.
 */
#include "runtime/composite_cmd_imp.h"

composite_cmd_imp::composite_cmd_imp(const composite_cmd_imp& other) : composite_cmd_base(other)
{
    clone_from(other);
}

composite_cmd_imp& composite_cmd_imp::operator=(const composite_cmd_imp& other)
{
    // Without this check, self-assignment would empty the list before cloning from it.
    if (this != &other) {
        clear();
        clone_from(other);
    }
    return *this;
}

composite_cmd_imp::~composite_cmd_imp() = default;

void composite_cmd_imp::add(const clonable_cmd& cmd)
{
    cmds_.emplace_back(cmd.clone());
}

void composite_cmd_imp::clear()
{
    cmds_.clear();
}

bool composite_cmd_imp::do_cmd()
{
    for (auto& cmd : cmds_) {
        // Later commands are not run, and those already run are not undone.
        if (!cmd->do_cmd())
            return false;
    }
    return true;
}

clonable_cmd* composite_cmd_imp::clone() const
{
    return new composite_cmd_imp(*this);
}

void composite_cmd_imp::clone_from(const composite_cmd_imp& other)
{
    // Appends to whatever is held, which is why assignment clears first.
    cmds_.reserve(cmds_.size() + other.cmds_.size());
    for (const auto& cmd : other.cmds_)
        cmds_.emplace_back(cmd->clone());
}
