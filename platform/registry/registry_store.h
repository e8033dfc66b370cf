// The per-user typed value store that stands in for the system registry: one text file per
// key below $XDG_CONFIG_HOME (else ~/.config), read anew by every call and replaced atomically
// by every write. Value names are case-insensitive. Stateless, any thread; writers of one key
// are serialised across processes by a lock file beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// The registry's numbers for the three value types the station uses.
enum class registry_type : std::uint32_t
{
    sz = 1,
    binary = 3,
    dword = 4,
};

struct registry_value
{
    registry_type type = registry_type::binary;
    std::vector<std::uint8_t> data;
};

class registry_store
{
  public:
    enum class status
    {
        ok,
        no_key,   // the key's file is missing: "the key cannot be opened"
        no_value, // the key exists, the value does not
        failed,   // the key path is not usable or the file could not be written
    };

    // The file of a key path such as "SOFTWARE\Korvath Rail\Trevik7260": the leading
    // "SOFTWARE" is dropped, the remaining components become folders and a ".conf" file.
    // Empty for a path with empty, "." or ".." components. The configuration folder is read
    // from the environment on every call, so that objects built at load see the same place
    // as later code.
    static std::filesystem::path key_file(std::u16string_view key);

    static status query(std::u16string_view key, std::u16string_view name, registry_value& out);
    // Never creates the key: no_key when it is missing.
    static status set(std::u16string_view key, std::u16string_view name,
                      const registry_value& value);
    static status remove(std::u16string_view key, std::u16string_view name);
    // Creates the key (and its folders) when missing; created tells which happened.
    static status create_key(std::u16string_view key, bool& created);
};
