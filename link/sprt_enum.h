// Holder of two lists of names, each with a flag that says whether it was filled; destroying
// or clearing it empties both. One thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace peltra {

class sprt_enum
{
  public:
    static constexpr size_t list_count = 2;

    sprt_enum() = default;
    ~sprt_enum();

    // index is 0 or 1; other indices are ignored.
    void fill(size_t index, std::vector<std::string> items);
    bool filled(size_t index) const;
    // An empty list for an index out of range.
    const std::vector<std::string>& items(size_t index) const;
    void clear();

  private:
    struct list
    {
        bool filled = false;
        std::vector<std::string> items;
    };

    std::array<list, list_count> lists_;
};

} // namespace peltra
