/*
 * Keeps commands in insertion order as owned clones, so the caller's command may be destroyed
 * after append.
 */
#include "runtime/tagged_cmd_container.h"

tagged_cmd_container::tagged_cmd_container(const tagged_cmd_container& other)
{
    *this = other;
}

tagged_cmd_container& tagged_cmd_container::operator=(const tagged_cmd_container& other)
{
    if (this == &other)
        return *this;
    // Built aside and moved in last: if a clone throws, the old entries remain.
    std::vector<entry> copy;
    copy.reserve(other.entries_.size());
    for (const entry& e : other.entries_)
        copy.push_back(entry{std::unique_ptr<win_th_cmd>(e.cmd->clone_win_th_cmd()), e.tag});
    entries_ = std::move(copy);
    return *this;
}

tagged_cmd_container::~tagged_cmd_container() = default;

void tagged_cmd_container::append(const win_th_cmd& cmd, std::uint32_t tag)
{
    entries_.push_back(entry{std::unique_ptr<win_th_cmd>(cmd.clone_win_th_cmd()), tag});
}

bool tagged_cmd_container::erase(std::uint32_t tag)
{
    // Tags may repeat: with 5, 7, 5, erase(5) leaves 7, 5. The loop must end there, as erasing
    // invalidates the iterator.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->tag == tag) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}
