// Typed values under a registry key, and the wrappers for the program's branch
// "SOFTWARE\Korvath Rail\Trevik7260" of the current user. Wide texts are UTF-16 code units, so
// a size in bytes means the same to every caller on every platform. No state, no lock; each
// call opens and closes its key. Every function gives true on success only.
#pragma once

#include <cstdint>
#include <string_view>

enum class registry_root
{
    current_user, // the only root the station uses and the store holds
};

inline constexpr std::u16string_view program_branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

// The getters leave every output unchanged when they fail. true only for a REG_DWORD of four
// bytes.
bool registry_get_dword(registry_root root, std::u16string_view key, std::u16string_view name,
                        std::uint32_t& out);
// size: the buffer's size in bytes in, the value's size in bytes out. true only for a REG_SZ
// that fits together with its terminator; the text is always terminated inside the buffer.
bool registry_get_string(registry_root root, std::u16string_view key, std::u16string_view name,
                         char16_t* buffer, std::uint32_t& size);
// size as for strings; true only for a REG_BINARY that fits.
bool registry_get_binary(registry_root root, std::u16string_view key, std::u16string_view name,
                         void* buffer, std::uint32_t& size);

// The setters never create the key.
bool registry_set_dword(registry_root root, std::u16string_view key, std::u16string_view name,
                        std::uint32_t value);
// Stores exactly byte_length bytes of text, also when they do not cover a terminator.
bool registry_set_string(registry_root root, std::u16string_view key, std::u16string_view name,
                         const char16_t* text, std::uint32_t byte_length);
bool registry_set_binary(registry_root root, std::u16string_view key, std::u16string_view name,
                         const void* data, std::uint32_t size);

// The program branch of the current user.
bool registry_get_program_dword(std::u16string_view name, std::uint32_t& out);
void registry_set_program_dword(std::u16string_view name, std::uint32_t value);
void registry_set_program_string(std::u16string_view name, const char16_t* text,
                                 std::uint32_t byte_length);
bool registry_get_program_binary(std::u16string_view name, void* buffer, std::uint32_t& size);
// A value of any type read into a 4-byte buffer, as a direct query does (the low bytes of out
// for a shorter one): false when it is missing, holds no bytes or does not fit.
bool registry_get_program_4_bytes(std::u16string_view name, std::uint32_t& out);
void registry_set_program_binary(std::u16string_view name, const void* data, std::uint32_t size);
bool registry_delete_value(std::u16string_view name);

// Creates the program branch when missing, noting a new branch on the debugger output.
void registry_ensure_branch();
