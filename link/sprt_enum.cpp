/*
 * Stores string lists by index; an index out of range is ignored, reads as not filled, or yields
 * an empty list.
 */
#include "link/sprt_enum.h"

namespace peltra {

sprt_enum::~sprt_enum()
{
    clear();
}

void sprt_enum::fill(size_t index, std::vector<std::string> items)
{
    if (index >= list_count)
        return;
    lists_[index].items = std::move(items);
    lists_[index].filled = true;
}

bool sprt_enum::filled(size_t index) const
{
    return index < list_count && lists_[index].filled;
}

const std::vector<std::string>& sprt_enum::items(size_t index) const
{
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> none;
    return index < list_count ? lists_[index].items : none;
}

void sprt_enum::clear()
{
    for (list& l : lists_) {
        l.items.clear();
        // clear alone keeps the capacity; this asks for the memory back.
        l.items.shrink_to_fit();
        l.filled = false;
    }
}

} // namespace peltra
