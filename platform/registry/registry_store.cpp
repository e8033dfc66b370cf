/*
 * Keeps registry-style keys as text files below the user's configuration directory, one file per
 * key. key_file maps a key to its path, and an empty path means the key is refused. query reads
 * without a lock, relying on replace_entries to swap whole files by rename, while set and remove
 * go through update_key, which holds the key's lock from reading to writing. A key exists when its
 * file does, so create_key has to come before the first set.
 */
#include "platform/registry/registry_store.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/fd/unique_fd.h"
#include "platform/files/utf16.h"
#include "platform/files/write_all.h"

namespace {

struct entry
{
    std::string name; // UTF-8, as first written
    registry_value value;
};

using entry_list = std::vector<entry>;

// A relative XDG_CONFIG_HOME is ignored, as the XDG convention asks; with HOME unset or empty the
// result is /.config.
std::filesystem::path config_home()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".config";
}

// Folds ASCII letters only, so names that differ in the case of an accented letter stay distinct.
char16_t fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The stored name is widened first, so that the length test and the index both count UTF-16 units.
bool same_name(std::string_view stored, std::u16string_view name)
{
    const std::u16string wide = files::to_utf16(stored);
    if (wide.size() != name.size())
        return false;
    for (std::size_t i = 0; i < wide.size(); ++i)
        if (fold(wide[i]) != fold(name[i]))
            return false;
    return true;
}

// These words must match the ones parse_type accepts, or saved values would be skipped on the next
// read. Types other than sz and dword are written as binary and come back as binary.
const char* type_word(registry_type type)
{
    switch (type) {
    case registry_type::sz:
        return "sz";
    case registry_type::dword:
        return "dword";
    default:
        return "binary";
    }
}

std::optional<registry_type> parse_type(std::string_view word)
{
    if (word == "sz")
        return registry_type::sz;
    if (word == "dword")
        return registry_type::dword;
    if (word == "binary")
        return registry_type::binary;
    return std::nullopt;
}

// Two lower-case digits per byte, high half first. Hex keeps tabs and line feeds inside the data
// from breaking the line format.
std::string to_hex(const std::vector<std::uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reverses to_hex: "1f" gives 1 * 16 + 15 = 31. Upper-case digits and an odd length are refused;
// empty text is a valid empty value.
std::optional<std::vector<std::uint8_t>> from_hex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (char c : text.substr(i, 2)) {
            const int d = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                   : -1;
            if (d < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
        }
        data.push_back(static_cast<std::uint8_t>(value));
    }
    return data;
}

// One line per value: type, tab, name, tab, the value's bytes in hex. Lines that do not parse
// are skipped, so a damaged line loses one value, not the key.
std::optional<entry_list> read_entries(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    entry_list entries;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab1 = line.find('\t');
        const auto tab2 = tab1 == line.npos ? line.npos : line.find('\t', tab1 + 1);
        // Also skips the heading that replace_entries writes, which has no tabs.
        if (tab2 == line.npos)
            continue;
        const auto type = parse_type(std::string_view(line).substr(0, tab1));
        auto data = from_hex(std::string_view(line).substr(tab2 + 1));
        if (!type || !data)
            continue;
        entries.push_back({line.substr(tab1 + 1, tab2 - tab1 - 1), {*type, std::move(*data)}});
    }
    return entries;
}

// Temporary file and rename, so that a reader (or a crash) never sees half a key.
bool replace_entries(const std::filesystem::path& file, const entry_list& entries)
{
    // The file is rebuilt from the parsed entries, so lines that read_entries skipped do not
    // survive a write.
    std::string text = "# Kelvane settings: type, name, value bytes in hex\n";
    for (const auto& e : entries)
        text += std::string(type_word(e.value.type)) + '\t' + e.name + '\t' + to_hex(e.value.data) +
                '\n';
    // Placed beside the target, because rename cannot cross file systems. The process id keeps
    // processes apart; threads of one process share the name and depend on the caller's key_lock.
    const std::filesystem::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        fd::unique_fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!out.valid())
            return false;
        // Synced before the rename, so that a crash does not leave the key's name on data that
        // never reached the disk.
        const bool ok = files::write_all(out.get(), text) && ::fsync(out.get()) == 0;
        // reset is evaluated first, so the descriptor is released even after a failed write.
        if (out.reset() != 0 || !ok) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Serialises read-modify-write of one key between threads and processes.
class key_lock
{
  public:
    // Locks a companion file, because replace_entries puts a new file in the key's place and a
    // lock on the old one would not stop whoever opens the new one. Each key_lock opens the file
    // itself, so flock also excludes threads of the same process; closing the descriptor releases
    // the lock.
    explicit key_lock(const std::filesystem::path& file)
        : fd_(::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_.get() >= 0)
            while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    bool held() const { return fd_.get() >= 0; }

  private:
    fd::unique_fd fd_;
};

// Read-modify-write of an existing key under its lock. The entries are written back only when
// change answers ok; otherwise its answer is returned and the file stays as it was.
template <class Change>
registry_store::status update_key(const std::filesystem::path& file, Change change)
{
    using status = registry_store::status;
    std::error_code ec;
    // Tested before key_lock is built, which would otherwise leave a lock file behind for a key
    // that does not exist.
    if (!std::filesystem::exists(file, ec))
        return status::no_key;
    key_lock lock(file);
    auto entries = read_entries(file);
    if (!lock.held())
        return status::failed;
    if (!entries)
        return status::no_key;
    if (const status result = change(*entries); result != status::ok)
        return result;
    return replace_entries(file, *entries) ? status::ok : status::failed;
}

// A tab separates fields and a line feed ends an entry, so a name holding either could not be read
// back.
bool valid_name(std::string_view name)
{
    return name.find_first_of("\t\n\r") == name.npos;
}

// The pointer refers into entries and is invalid once the vector grows.
entry* find_entry(entry_list& entries, std::u16string_view name)
{
    for (auto& e : entries)
        if (same_name(e.name, name))
            return &e;
    return nullptr;
}

} // namespace

// SOFTWARE\Foo\Bar gives Foo/Bar.conf below config_home(); SOFTWARE alone leaves no parts and
// gives an empty path.
std::filesystem::path registry_store::key_file(std::u16string_view key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t end = std::min(key.find(u'\\', start), key.size());
        parts.push_back(files::to_utf8(key.substr(start, end - start)));
        start = end + 1;
    }
    // The prefix matches in either case, but the remaining parts keep their spelling in the path.
    if (!parts.empty() && same_name(parts.front(), u"SOFTWARE"))
        parts.erase(parts.begin());
    if (parts.empty())
        return {};
    std::filesystem::path file = config_home();
    for (const auto& part : parts) {
        // A ".." would climb out of the directory, a slash would add a level, and a NUL would cut
        // the path short in system calls.
        if (part.empty() || part == "." || part == ".." || part.find('/') != part.npos ||
            part.find('\0') != part.npos)
            return {};
        file /= part;
    }
    // Appended, not substituted as an extension: App.1 becomes App.1.conf, not App.conf.
    file += ".conf";
    return file;
}

registry_store::status registry_store::query(std::u16string_view key, std::u16string_view name,
                                             registry_value& out)
{
    const auto file = key_file(key);
    if (file.empty())
        return status::failed;
    auto entries = read_entries(file);
    if (!entries)
        return status::no_key;
    const entry* found = find_entry(*entries, name);
    if (!found)
        return status::no_value;
    // out is written only on success; other answers leave it untouched.
    out = found->value;
    return status::ok;
}

registry_store::status registry_store::set(std::u16string_view key, std::u16string_view name,
                                           const registry_value& value)
{
    const auto file = key_file(key);
    const std::string utf8_name = files::to_utf8(name);
    if (file.empty() || !valid_name(utf8_name))
        return status::failed;
    return update_key(file, [&](entry_list& entries) {
        // An existing entry keeps the spelling of its name and only gets the new type and data.
        if (entry* found = find_entry(entries, name))
            found->value = value;
        else
            entries.push_back({utf8_name, value});
        return status::ok;
    });
}

registry_store::status registry_store::remove(std::u16string_view key, std::u16string_view name)
{
    const auto file = key_file(key);
    if (file.empty())
        return status::failed;
    return update_key(file, [&](entry_list& entries) {
        const auto before = entries.size();
        // Erases each match, so that a name stored twice does not reappear through its second
        // line.
        std::erase_if(entries, [&](const entry& e) { return same_name(e.name, name); });
        return entries.size() == before ? status::no_value : status::ok;
    });
}

registry_store::status registry_store::create_key(std::u16string_view key, bool& created)
{
    created = false;
    const auto file = key_file(key);
    if (file.empty())
        return status::failed;
    std::error_code ec;
    // The directory must exist before key_lock can create its lock file there.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return status::failed;
    key_lock lock(file);
    if (!lock.held())
        return status::failed;
    // Checked under the lock, so of two racing callers one creates the key and the other finds it
    // with its values intact.
    if (std::filesystem::exists(file, ec))
        return status::ok;
    // An empty key is a file holding just the heading.
    if (!replace_entries(file, {}))
        return status::failed;
    created = true;
    return status::ok;
}
