/*
 * Builds each join in full, then measures it in UTF-16 units, so folder, separator and name all
 * count.
 */
#include "platform/files/bounded_path.h"

#include "platform/files/utf16.h"

namespace files {

bool fits_path_limit(const std::filesystem::path& path)
{
    return to_utf16(path.string()).size() <= max_path_units;
}

bool bounded_join(const std::filesystem::path& folder, std::string_view name,
                  std::filesystem::path& out)
{
    // An absolute name would replace folder in operator/, and a NUL would end the path early in
    // system calls.
    if (name.empty() || name == "." || name == ".." || name.find('/') != name.npos ||
        name.find('\0') != name.npos)
        return false;
    std::filesystem::path joined = folder / std::filesystem::path(std::string(name));
    // A 246-unit folder, the separator and 12 units make 259 and pass; 13 fail.
    if (!fits_path_limit(joined))
        return false;
    out = std::move(joined);
    return true;
}

std::filesystem::path join_or_empty(const std::filesystem::path& folder, std::string_view name)
{
    std::filesystem::path out;
    // bounded_join accepts an empty folder and would give a relative path.
    if (folder.empty() || !bounded_join(folder, name, out))
        return {};
    return out;
}

} // namespace files
