// Test fixture: a private configuration folder for the registry stand-in, with or without the
// program branch, and typed writes and reads of its values for the code under test.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/registry/registry_store.h"

// Points XDG_CONFIG_HOME at its own folder, so that registry_store calls made later, by the test
// or by the code under test, find their files there. The helpers are static because the store
// keeps no state: they work on the one branch in whatever folder the environment names, so a
// sandbox must be built before they are used.
class registry_sandbox
{
  public:
    static constexpr std::u16string_view branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

    // With with_branch false the key stays missing; put then fails its assertion, because set
    // never creates a key.
    explicit registry_sandbox(bool with_branch = true)
    {
        // Must come before create_key, which looks the folder up in the environment; the 1
        // replaces a value that is already set.
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
        if (with_branch) {
            bool created = false;
            registry_store::create_key(branch, created);
        }
    }
    registry_sandbox(const registry_sandbox&) = delete;
    registry_sandbox& operator=(const registry_sandbox&) = delete;

    // Returns void because ASSERT_EQ needs it; a failed assertion leaves only this helper, and the
    // calling test runs on.
    static void put(std::u16string_view name, registry_type type, std::vector<std::uint8_t> data)
    {
        registry_value value;
        value.type = type;
        value.data = std::move(data);
        ASSERT_EQ(registry_store::set(branch, name, value), registry_store::status::ok);
    }
    static void put_dword(std::u16string_view name, std::uint32_t word)
    {
        // The word is stored in the host's byte order: on a little-endian machine 7 becomes 07 00
        // 00 00.
        std::vector<std::uint8_t> data(4);
        std::memcpy(data.data(), &word, 4);
        put(name, registry_type::dword, data);
    }
    // A missing key, a missing value and a failed query all come back as nullopt.
    static std::optional<registry_value> get(std::u16string_view name)
    {
        registry_value value;
        if (registry_store::query(branch, name, value) != registry_store::status::ok)
            return std::nullopt;
        return value;
    }
    static std::optional<std::uint32_t> get_dword(std::u16string_view name)
    {
        std::optional<registry_value> value = get(name);
        // The size check keeps the copy below from reading past the end of a shorter value.
        if (!value || value->type != registry_type::dword || value->data.size() != 4)
            return std::nullopt;
        std::uint32_t word = 0;
        std::memcpy(&word, value->data.data(), 4);
        return word;
    }
    static bool branch_exists()
    {
        return std::filesystem::exists(registry_store::key_file(branch));
    }

  private:
    scoped_test_folder home_{"kelvane_reg"};
};
