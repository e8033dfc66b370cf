#include "station/core/folders/session_folder_names.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/files/bounded_path.h"
#include "platform/files/folder_name.h"
#include "platform/files/utf16.h"
#include "station/core/log/system_logger.h"

namespace {

// Hidden, so that it is not taken for one of the session's files; its content is the session
// name's UTF-16 units, little-endian, exactly as the host sent them (a name may hold lone
// surrogates, which no UTF-8 text can keep).
constexpr const char* marker_name = ".session_name";

std::optional<std::u16string> read_marker(const std::filesystem::path& folder)
{
    std::ifstream in(folder / marker_name, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::u16string name;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        name += static_cast<char16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    return name;
}

// Result ignored like every folder creation: a marker that cannot be written leaves the folder
// to the name it spells in a later run; this run still knows whose it is.
void write_marker(const std::filesystem::path& folder, std::u16string_view name)
{
    std::string bytes;
    for (char16_t unit : name) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    std::ofstream(folder / marker_name, std::ios::binary | std::ios::trunc) << bytes;
}

// The folder below each base, in the bases' order; empty where the base is empty or too long
// to hold it.
std::vector<std::filesystem::path> below_each(const std::vector<std::filesystem::path>& bases,
                                              const std::string& folder)
{
    std::vector<std::filesystem::path> out;
    out.reserve(bases.size());
    for (const auto& base : bases)
        out.push_back(files::join_or_empty(base, folder));
    return out;
}

std::u16string owner_of(const std::filesystem::path& folder)
{
    if (auto marked = read_marker(folder))
        return *std::move(marked);
    return files::to_utf16(folder.filename().string());
}

} // namespace

std::vector<std::filesystem::path>
session_folder_names::open(std::u16string_view name,
                           const std::vector<std::filesystem::path>& bases, std::size_t max_units)
{
    const auto known = folder_of_.find(name);
    const std::string folder =
        known != folder_of_.end() ? known->second : choose(name, bases, max_units);
    const bool spells_name = files::to_utf16(folder) == name;
    std::vector<std::filesystem::path> opened = below_each(bases, folder);
    for (const auto& joined : opened) {
        if (joined.empty())
            continue;
        std::error_code ec;
        std::filesystem::create_directory(joined, ec);
        if (!spells_name && !read_marker(joined))
            write_marker(joined, name);
    }
    folder_of_.emplace(name, folder);
    name_of_.emplace(folder, name);
    return opened;
}

std::string session_folder_names::choose(std::u16string_view name,
                                         const std::vector<std::filesystem::path>& bases,
                                         std::size_t max_units) const
{
    const std::string plain = files::clean_folder_name(name, max_units);
    // Ends: each number gives another name, and only finitely many are taken.
    for (std::uint32_t number = 1;; ++number) {
        std::string folder = files::clean_folder_name(name, max_units, number);
        if (!is_free_for(name, folder, bases))
            continue;
        if (number > 1) {
            const std::string text =
                "Session folder " + plain +
                " belongs to another session name; this session's files go to " + folder;
            system_logger().log_warning(text.c_str());
        }
        return folder;
    }
}

bool session_folder_names::is_free_for(std::u16string_view name, const std::string& folder,
                                       const std::vector<std::filesystem::path>& bases) const
{
    const auto opened = name_of_.find(folder);
    if (opened != name_of_.end())
        return opened->second == name;
    for (const auto& joined : below_each(bases, folder)) {
        if (joined.empty())
            continue;
        std::error_code ec;
        const auto type = std::filesystem::symlink_status(joined, ec).type();
        // An entry whose state cannot be read says nothing about whose it is.
        if (type == std::filesystem::file_type::not_found ||
            type == std::filesystem::file_type::none)
            continue;
        // A file or a link in the way is never written through.
        if (type != std::filesystem::file_type::directory || owner_of(joined) != name)
            return false;
    }
    return true;
}
