// The ordered, tagged clones of a dyn_th_commander; at most 64 entries. Internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/win_th_cmd.h"

class tagged_cmd_container
{
  public:
    struct entry
    {
        std::unique_ptr<win_th_cmd> cmd;
        std::uint32_t tag = 0;
    };

    static constexpr std::size_t capacity = 64;

    tagged_cmd_container() = default;
    tagged_cmd_container(const tagged_cmd_container& other);
    tagged_cmd_container& operator=(const tagged_cmd_container& other);
    virtual ~tagged_cmd_container();

    bool full() const { return entries_.size() >= capacity; }
    std::size_t size() const { return entries_.size(); }
    win_th_cmd& at(std::size_t i) const { return *entries_[i].cmd; }

    // Appends a clone of cmd with tag.
    void append(const win_th_cmd& cmd, std::uint32_t tag);
    // Removes the first entry with tag; false when there is none.
    bool erase(std::uint32_t tag);

  private:
    std::vector<entry> entries_;
};
