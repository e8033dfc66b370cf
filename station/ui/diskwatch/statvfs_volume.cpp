#include "station/ui/diskwatch/statvfs_volume.h"

#include <sys/statvfs.h>

bool statvfs_volume::space(const std::filesystem::path& folder, std::uint64_t& total,
                           std::uint64_t& free)
{
    struct statvfs info = {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return false;
    total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    // f_bfree, not f_bavail: the volume's free bytes, whatever is reserved for others.
    free = static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize;
    return true;
}
