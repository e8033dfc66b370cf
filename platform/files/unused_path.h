// Picks a name for a new file beside files of the same kind, so that a file that exists is
// never replaced. Stateless, any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace files {

// folder / (stem + extension) when nothing has that name, else the first numbered form
// (numbered_name: stem_2, stem_3, ...) that names nothing yet. An entry whose state cannot be
// read counts as free: the writer then reports its own failure.
std::filesystem::path first_unused_path(const std::filesystem::path& folder, std::string_view stem,
                                        std::string_view extension);

} // namespace files
