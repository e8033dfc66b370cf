/*
 * Tries numbered_name(stem, 1), then 2, 3 and so on, and returns the first path in folder at which
 * no entry is found.
 */
#include "platform/files/unused_path.h"

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/files/folder_name.h"

namespace files {

std::filesystem::path first_unused_path(const std::filesystem::path& folder, std::string_view stem,
                                        std::string_view extension)
{
    for (std::uint32_t number = 1;; ++number) {
        std::filesystem::path path =
            folder / (numbered_name(stem, number) + std::string(extension));
        // Keeps symlink_status from throwing; exists judges by the returned status alone.
        std::error_code ec;
        // symlink_status: a dangling link is a name taken too.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            return path;
    }
}

} // namespace files
