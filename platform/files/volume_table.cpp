/*
 * Builds the list of volumes and finds which of them holds a path. mounted_volumes joins the pairs
 * from the environment with what parse_mountinfo makes of the kernel's mount table, where devices
 * are matched to labels through a map keyed by canonical device path. volume_root_of then searches
 * such a list. Nothing is cached: mounted_volumes reads its sources again on each call.
 */
#include "platform/files/volume_table.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace files {

namespace {

// mountinfo escapes blanks and the like as a backslash and three octal digits; udev escapes
// label names as \xHH.
std::string unescape(std::string_view text)
{
    auto is_oct = [](char c) { return c >= '0' && c <= '7'; };
    auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both escape forms are four characters long; a backslash that starts neither is copied as
        // it stands. \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank, and \x20 gives the same.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const char a = text[i + 1], b = text[i + 2], c = text[i + 3];
            if (is_oct(a) && is_oct(b) && is_oct(c)) {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
            if (a == 'x' && is_hex(b) && is_hex(c)) {
                out += static_cast<char>(std::stoi(std::string{b, c}, nullptr, 16));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // After the last separator find gives npos, which min turns into the end of the text;
        // start then passes the end and the loop stops. An empty text or a trailing separator
        // yields an empty last part. The parts are views, so they must not outlive text.
        const std::size_t end = std::min(text.find(sep, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Applied to the label links and to the mount sources alike, so that different names of one device
// meet under one key. A source that does not resolve to a file is compared by its own text.
std::string canonical_or_self(const std::filesystem::path& path)
{
    std::error_code ec;
    auto canon = std::filesystem::canonical(path, ec);
    return ec ? path.string() : canon.string();
}

std::map<std::string, std::string> labels_by_device(const std::filesystem::path& by_label)
{
    std::map<std::string, std::string> labels;
    std::error_code ec;
    // When the folder cannot be opened, the iterator starts at its end and the map stays empty.
    // emplace keeps the first label if several links lead to one device.
    for (const auto& entry : std::filesystem::directory_iterator(by_label, ec))
        labels.emplace(canonical_or_self(entry.path()), unescape(entry.path().filename().string()));
    return labels;
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Files under /proc report a size of 0, so the text is streamed to its end instead of being
    // sized first.
    text << in.rdbuf();
    return text.str();
}

bool is_prefix(const std::filesystem::path& root, const std::filesystem::path& path)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty())
            continue;
        if (p == path.end() || *r != *p)
            return false;
    }
    return true;
}

} // namespace

volume_list parse_volume_override(std::string_view text)
{
    volume_list volumes;
    for (std::string_view pair : split(text, ':')) {
        const auto eq = pair.find('=');
        // A pair that begins with "=" passes and gets an empty label.
        if (eq == pair.npos || eq + 1 >= pair.size())
            continue;
        volumes.push_back({std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1))});
    }
    return volumes;
}

volume_list parse_mountinfo(std::string_view mountinfo, const std::filesystem::path& by_label)
{
    const auto labels = labels_by_device(by_label);
    volume_list volumes;
    for (std::string_view line : split(mountinfo, '\n')) {
        const auto fields = split(line, ' ');
        std::size_t dash = 0;
        // The number of fields before the lone "-" varies, so the device is counted from there. In
        // "24 1 8:1 / /data rw shared:1 - ext4 /dev/sda1 rw" the dash is field 7 and the device
        // field 9; the mount point is field 4 in any case.
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (fields.size() < 5 || dash + 2 >= fields.size())
            continue;
        volume v{{}, unescape(fields[4])};
        const auto found = labels.find(canonical_or_self(unescape(fields[dash + 2])));
        if (found != labels.end())
            v.label = found->second;
        volumes.push_back(std::move(v));
    }
    return volumes;
}

volume_list mounted_volumes()
{
    volume_list volumes;
    if (const char* override_text = std::getenv("KELVANE_VOLUMES"))
        volumes = parse_volume_override(override_text);
    auto mounted = parse_mountinfo(read_text("/proc/self/mountinfo"), "/dev/disk/by-label");
    volumes.insert(volumes.end(), mounted.begin(), mounted.end());
    return volumes;
}

std::filesystem::path volume_root_of(const volume_list& volumes, const std::filesystem::path& path)
{
    std::filesystem::path best;
    std::size_t best_length = 0;
    for (const auto& v : volumes) {
        const auto length = std::distance(v.root.begin(), v.root.end());
        // For /data/a, both / and /data match; /data has two components against one and wins,
        // wherever it stands in the list.
        if (is_prefix(v.root, path) &&
            (best.empty() || static_cast<std::size_t>(length) > best_length)) {
            best = v.root;
            best_length = static_cast<std::size_t>(length);
        }
    }
    return best.empty() ? std::filesystem::path("/") : best;
}

std::filesystem::path program_file()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

bool is_writable_folder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // Creating an entry takes write and search permission on the folder. access checks with the
    // real user id, not the effective one.
    return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace files
