// One row of a buffer registry's tables: a handle's address and its buffer's index, or a
// buffer and the number of handles that share it. Empty while the pointer is null.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct registry_entry
{
    void* pointer = nullptr;
    std::uint32_t number = 0;
};
#pragma pack(pop)

static_assert(sizeof(registry_entry) == 12);
