// Path joins bounded like the system's fixed path buffers of 260 wide characters: a join that
// would not fit fails instead of being cut. Stateless, any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace files {

// Wide characters a path may hold, not counting its terminator.
inline constexpr std::size_t max_path_units = 259;

// True when the path's UTF-16 length fits the path buffers.
bool fits_path_limit(const std::filesystem::path& path);

// out = folder / name (name must be one plain component); false, out unchanged, when the
// result is too long or name is empty or not a plain component.
bool bounded_join(const std::filesystem::path& folder, std::string_view name,
                  std::filesystem::path& out);

// folder / name, or empty when folder is empty or bounded_join refuses: an empty path stands
// for a folder that cannot be had.
std::filesystem::path join_or_empty(const std::filesystem::path& folder, std::string_view name);

} // namespace files
