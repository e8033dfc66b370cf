// The volumes the station may put its data on: mounted file systems with their labels, and the
// KELVANE_VOLUMES override that tests and run scripts use to name a "drive" of their choice.
// Stateless, any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct volume
{
    std::string label; // empty when the file system has none
    std::filesystem::path root;
};

using volume_list = std::vector<volume>;

// The KELVANE_VOLUMES pairs first ("LABEL=folder" separated by ":"), then the mounted file
// systems in mount order, labelled from /dev/disk/by-label.
volume_list mounted_volumes();

// Pairs without "=" or with an empty folder are skipped.
volume_list parse_volume_override(std::string_view text);

// mountinfo: the text of /proc/self/mountinfo; by_label: a folder of label-named links to
// devices, as /dev/disk/by-label is.
volume_list parse_mountinfo(std::string_view mountinfo, const std::filesystem::path& by_label);

// Root of the volume that holds path: the longest root that is a prefix of it, by whole
// components; "/" when no root in the list holds it.
std::filesystem::path volume_root_of(const volume_list& volumes, const std::filesystem::path& path);

// The running program's file, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path program_file();

// The folder exists and this user may create entries in it.
bool is_writable_folder(const std::filesystem::path& folder);

} // namespace files
