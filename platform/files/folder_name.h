// Turns a name that arrives from outside (the host's session name, a formatted text) into one
// plain folder or file name component. Stateless, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// Separators, control characters and NUL become "_"; the result is cut to max_units UTF-16
// units (never inside a surrogate pair). A result that is empty, made only of dots, or made
// only of replaced characters becomes "default": a name is never refused, because a refusal
// would leave the previous session's folders current.
std::string clean_folder_name(std::u16string_view name, std::size_t max_units = 100);

} // namespace files
