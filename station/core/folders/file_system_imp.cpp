#include "station/core/folders/file_system_imp.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/files/bounded_path.h"
#include "platform/files/utf16.h"
#include "station/core/log/system_logger.h"

namespace {

bool is_data_label(const std::string& label)
{
    static constexpr std::string_view wanted = "QSTOR";
    return label.size() == wanted.size() &&
           std::equal(label.begin(), label.end(), wanted.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// Creation results are ignored: a folder that exists or cannot be made changes nothing, and
// the writer that later uses it reports its own failure.
void make_folder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
}

// Why a data folder cannot take files; empty when it can.
std::string unusable_reason(const std::filesystem::path& folder)
{
    if (folder.empty())
        return "no path fits";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return "it does not exist and cannot be made";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

std::size_t units(const std::filesystem::path& path)
{
    return files::to_utf16(path.string()).size();
}

} // namespace

file_system_imp::file_system_imp()
    : file_system_imp(files::mounted_volumes(), files::program_file())
{
}

file_system_imp::file_system_imp(const files::volume_list& volumes,
                                 const std::filesystem::path& program_file)
{
    program_dir_ = program_file.parent_path();
    find_data_drive(volumes);
    make_folders();
}

void file_system_imp::find_data_drive(const files::volume_list& volumes)
{
    drive_ = files::volume_root_of(volumes, program_dir_);
    for (const auto& v : volumes) {
        // A volume this user cannot write to is never used for data.
        if (is_data_label(v.label) && files::is_writable_folder(v.root)) {
            drive_ = v.root;
            return;
        }
    }
}

void file_system_imp::make_folders()
{
    const std::filesystem::path root = files::join_or_empty(drive_, "QuorinData");
    if (!root.empty())
        make_folder(root);
    img_base_ = files::join_or_empty(root, "img");
    jpg_base_ = files::join_or_empty(root, "jpg");
    avi_base_ = files::join_or_empty(root, "avi");
    for (const auto* base : {&img_base_, &jpg_base_, &avi_base_})
        if (!base->empty())
            make_folder(*base);
    img_current_ = img_base_;
    jpg_current_ = jpg_base_;
    avi_current_ = avi_base_;
    dcf_dir_ = files::join_or_empty(program_dir_, "DCF");
    config_path_ = files::join_or_empty(program_dir_, "Kelvane.xml");
    report_unusable_folders(root);
}

void file_system_imp::report_unusable_folders(const std::filesystem::path& root) const
{
    // With no volume labelled QSTOR the program's own volume holds the data, and it may be one
    // this user cannot write to: then every image, JPEG, AVI and data-log write fails. The
    // station runs on (requests are failed, not lost), but the operator must learn why, once.
    for (const auto* folder : {&img_base_, &jpg_base_, &avi_base_}) {
        const std::string reason = unusable_reason(*folder);
        if (reason.empty())
            continue;
        const std::filesystem::path& tried = folder->empty() ? root : *folder;
        const std::string text =
            "No usable data folder: " + (tried.empty() ? drive_.string() : tried.string()) + " (" +
            reason + "); images and files are not stored";
        system_logger().log_error(text.c_str());
        std::fprintf(stderr, "kelvane: %s\n", text.c_str());
        return;
    }
}

void file_system_imp::open_session(std::u16string_view name)
{
    const std::vector<std::filesystem::path> bases{img_base_, jpg_base_, avi_base_};
    std::vector<std::filesystem::path> opened =
        session_names_.open(name, bases, session_folder_units());
    std::filesystem::path* const currents[] = {&img_current_, &jpg_current_, &avi_current_};
    for (std::size_t kind = 0; kind < bases.size(); ++kind) {
        // Only a base too long to hold any folder below it refuses the join, and then no file
        // fits below it either; never keep the previous session's folder current.
        *currents[kind] = opened[kind].empty() ? bases[kind] : std::move(opened[kind]);
    }
}

std::size_t file_system_imp::session_folder_units() const
{
    // Below the longest base folder there must still be room for the session's own files
    // ("Image_00000001.img", "Right_Rail_2.avi"): the separator and up to 30 units.
    constexpr std::size_t file_room = 31;
    const std::size_t longest = std::max({units(img_base_), units(jpg_base_), units(avi_base_)});
    const std::size_t taken = longest + 1 + file_room;
    return files::max_path_units > taken ? files::max_path_units - taken : 1;
}

void file_system_imp::end_session() {}
