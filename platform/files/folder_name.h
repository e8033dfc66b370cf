// Turns a name that arrives from outside (the host's session name, a formatted text) into one
// plain folder or file name component. Stateless, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// Bytes one name component may take on the data volumes' file systems.
inline constexpr std::size_t max_name_bytes = 255;

// Separators, control characters and NUL become "_" and a lone surrogate U+FFFD, except a high
// surrogate left dangling at the end (the host's length limit can cut a pair), which is dropped.
// The result is cut to max_units UTF-16 units and max_name_bytes bytes, never inside a
// character. A result that is empty, made only of dots, or made only of replaced characters
// becomes "default": a name is never refused, because a refusal would leave the previous
// session's folders current. A number above 1 gives its numbered form (numbered_name), cut so
// that the number fits within the same limits.
std::string clean_folder_name(std::u16string_view name, std::size_t max_units = max_name_bytes,
                              std::uint32_t number = 1);

// The form shared by the numbered folders and files that stand beside one of the same name:
// the stem alone for number 1, else the stem, "_" and the number ("Left_Rail_2").
std::string numbered_name(std::string_view stem, std::uint32_t number);

} // namespace files
