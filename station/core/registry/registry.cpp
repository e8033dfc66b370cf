/*
 * Turns typed reads and writes into raw byte values in the registry store. The typed getters go
 * through query, which checks root and type, and then check the size before they touch the
 * caller's output; the typed setters go through store, which packs the bytes with their type. The
 * program wrappers fix the root and branch and forward to these, while the four-byte read, the
 * delete and the branch creation call the store directly. A write needs its key to exist, so
 * registry_ensure_branch has to run before the first program value is set.
 */
#include "station/core/registry/registry.h"

#include <cstring>

#include "platform/registry/registry_store.h"
#include "station/core/log/debug_print.h"

namespace {

bool query(registry_root root, std::u16string_view key, std::u16string_view name,
           registry_type type, registry_value& out)
{
    if (root != registry_root::current_user)
        return false;
    registry_value value;
    // A value of another type is treated like a missing one, so callers cannot tell the two apart.
    if (registry_store::query(key, name, value) != registry_store::status::ok || value.type != type)
        return false;
    out = std::move(value);
    return true;
}

bool store(registry_root root, std::u16string_view key, std::u16string_view name,
           registry_type type, const void* data, std::uint32_t size)
{
    // Null data is accepted only with size 0, where the byte range is empty; with a larger size
    // the vector would read through the null pointer.
    if (root != registry_root::current_user || (size > 0 && !data))
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    registry_value value{type, std::vector<std::uint8_t>(bytes, bytes + size)};
    return registry_store::set(key, name, value) == registry_store::status::ok;
}

} // namespace

bool registry_get_dword(registry_root root, std::u16string_view key, std::u16string_view name,
                        std::uint32_t& out)
{
    registry_value value;
    // The type does not guarantee the length: a dword can be stored with no bytes, and the loop
    // below would then read past the end.
    if (!query(root, key, name, registry_type::dword, value) || value.data.size() != 4)
        return false;
    std::uint32_t result = 0;
    // Joins the lowest byte first on any machine, matching registry_set_dword: bytes 2C 01 00 00
    // give 0x2C + 0x100 = 300.
    for (std::size_t i = 0; i < 4; ++i)
        result |= std::uint32_t(value.data[i]) << (8 * i);
    out = result;
    return true;
}

bool registry_get_string(registry_root root, std::u16string_view key, std::u16string_view name,
                         char16_t* buffer, std::uint32_t& size)
{
    registry_value value;
    if (!buffer || !query(root, key, name, registry_type::sz, value))
        return false;
    // A stored text without its terminator still comes back terminated, or not at all.
    std::size_t units = value.data.size() / 2;
    // Strips every trailing zero unit, so text stored with or without a terminator gives the same
    // count: "ab" in 6 bytes goes from 3 units to 2.
    while (units > 0 && value.data[2 * units - 2] == 0 && value.data[2 * units - 1] == 0)
        --units;
    // Room for the terminator is required even if none was stored: 14 units need 30 bytes, so a
    // 28-byte buffer is refused.
    if ((units + 1) * 2 > size)
        return false;
    // An empty text is stored with no bytes at all, and its data pointer may then be null.
    if (units > 0)
        std::memcpy(buffer, value.data.data(), units * 2);
    buffer[units] = 0;
    // Reports the stored bytes, not those written: 14 units stored without a terminator give 28,
    // although 30 bytes were filled.
    size = static_cast<std::uint32_t>(value.data.size());
    return true;
}

bool registry_get_binary(registry_root root, std::u16string_view key, std::u16string_view name,
                         void* buffer, std::uint32_t& size)
{
    registry_value value;
    // size is still the buffer's capacity here. A null buffer passes only for an empty value,
    // which copies nothing.
    if (!query(root, key, name, registry_type::binary, value) || value.data.size() > size ||
        (!buffer && !value.data.empty()))
        return false;
    if (!value.data.empty())
        std::memcpy(buffer, value.data.data(), value.data.size());
    size = static_cast<std::uint32_t>(value.data.size());
    return true;
}

bool registry_set_dword(registry_root root, std::u16string_view key, std::u16string_view name,
                        std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                   std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    return store(root, key, name, registry_type::dword, bytes, 4);
}

bool registry_set_string(registry_root root, std::u16string_view key, std::u16string_view name,
                         const char16_t* text, std::uint32_t byte_length)
{
    return store(root, key, name, registry_type::sz, text, byte_length);
}

bool registry_set_binary(registry_root root, std::u16string_view key, std::u16string_view name,
                         const void* data, std::uint32_t size)
{
    return store(root, key, name, registry_type::binary, data, size);
}

bool registry_get_program_dword(std::u16string_view name, std::uint32_t& out)
{
    return registry_get_dword(registry_root::current_user, program_branch, name, out);
}

void registry_set_program_dword(std::u16string_view name, std::uint32_t value)
{
    // The result is dropped, so callers get no sign of a failed write, such as one made before the
    // branch exists.
    registry_set_dword(registry_root::current_user, program_branch, name, value);
}

void registry_set_program_string(std::u16string_view name, const char16_t* text,
                                 std::uint32_t byte_length)
{
    registry_set_string(registry_root::current_user, program_branch, name, text, byte_length);
}

bool registry_get_program_binary(std::u16string_view name, void* buffer, std::uint32_t& size)
{
    return registry_get_binary(registry_root::current_user, program_branch, name, buffer, size);
}

bool registry_get_program_4_bytes(std::u16string_view name, std::uint32_t& out)
{
    registry_value value;
    if (registry_store::query(program_branch, name, value) != registry_store::status::ok ||
        value.data.empty() || value.data.size() > 4)
        return false;
    // Starting from zero clears the bytes that a shorter value does not cover. The copy keeps the
    // machine's byte order, unlike registry_get_dword.
    std::uint32_t word = 0;
    std::memcpy(&word, value.data.data(), value.data.size());
    out = word;
    return true;
}

void registry_set_program_binary(std::u16string_view name, const void* data, std::uint32_t size)
{
    registry_set_binary(registry_root::current_user, program_branch, name, data, size);
}

bool registry_delete_value(std::u16string_view name)
{
    return registry_store::remove(program_branch, name) == registry_store::status::ok;
}

void registry_ensure_branch()
{
    bool created = false;
    // The status is also ok for a branch that already existed, so created decides whether the
    // message is printed.
    if (registry_store::create_key(program_branch, created) == registry_store::status::ok &&
        created)
        debug_print("New registry branch created\n");
}
