/*
 * Filters messages by level, formats each into one CR LF line and sends it to debug_sink and, when
 * a path is set, to the end of a file. The level and path that load fills are what write consults.
 * The static instance starts zeroed, so write lets nothing through until a level is set. The file
 * is opened anew for each line, so a changed path counts from the next write.
 */
#include "station/core/log/file_logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/files/utf16.h"
#include "platform/files/write_all.h"
#include "station/core/log/debug_print.h"
#include "station/core/log/debug_sink.h"
#include "station/core/registry/registry.h"

namespace {

constinit file_logger the_file_logger{};

const char* const level_names[] = {"NONE", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};
constexpr std::uint32_t highest_level = 6;
constexpr std::size_t line_buffer = 256;

std::string local_stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char text[128];
    if (std::strftime(text, sizeof text, "%d-%b %H:%M:%S", &parts) == 0)
        return {};
    return text;
}

std::string_view file_part(const char* path)
{
    std::string_view p = path ? path : "";
    const auto cut = p.find_last_of("/\\");
    return cut == p.npos ? p : p.substr(cut + 1);
}

// The line fills at most 255 bytes; a long message is cut so that the line still ends with
// its CR LF.
std::string format_line(std::uint32_t level, const char* source_file, int line, const char* message)
{
    char head[line_buffer];
    std::snprintf(head, sizeof head, "%s %s %.*s(%d) : ", local_stamp().c_str(), level_names[level],
                  static_cast<int>(file_part(source_file).size()), file_part(source_file).data(),
                  line);
    std::string text = head;
    // Room is 256 - 1 - 2 = 253 bytes, which leaves space for CR LF. After a 40-byte head the
    // message keeps at most 213 bytes. The head alone can reach 255, hence the resize branch.
    const std::size_t room = line_buffer - 1 - 2;
    std::string_view body = message ? message : "";
    if (text.size() < room)
        text += body.substr(0, room - text.size());
    else
        text.resize(room);
    return text + "\r\n";
}

void append_line(const std::string& path, const std::string& text)
{
    // Opened without O_APPEND, so the seek to the end must follow the lock: another writer may
    // have extended the file while this one waited.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        debug_sink::emit("Could not open logfile\n");
        return;
    }
    // The whole file stands for the appended bytes: other writers wait until the line is in.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    ::lseek(fd, 0, SEEK_END);
    if (!files::write_all(fd, text))
        debug_print("Logfile write failed with error %d\n", errno);
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

} // namespace

file_logger& file_logger::instance()
{
    return the_file_logger;
}

void file_logger::load()
{
    // Cleared first, so that the early return below leaves no stale file name.
    path_[0] = 0;
    std::uint32_t level = 0;
    if (!registry_get_program_dword(u"LogLevel", level)) {
        level_ = 0;
        return;
    }
    level_ = level;
    std::uint32_t size = sizeof path_;
    registry_get_string(registry_root::current_user, program_branch, u"LogFile", path_, size);
}

void file_logger::write(std::uint32_t level, const char* source_file, int line, const char* message)
{
    // Higher numbers mean more detail: at configured level 3, levels 1 to 3 pass and 4 is refused.
    // The upper bound also keeps the level_names index in range.
    if (level_ == 0 || level == 0 || level > highest_level || level_ < level)
        return;
    const std::string text = format_line(level, source_file, line, message);
    debug_sink::emit(text);
    const std::u16string_view path(
        path_, static_cast<std::size_t>(std::find(path_, path_ + path_units, u'\0') - path_));
    if (!path.empty())
        append_line(files::to_utf8(path), text);
}

void file_logger::write_last_error(const char* source_file, int line)
{
    // Saved before any other call can overwrite errno.
    const int err = errno;
    char text[256];
    // The returned pointer is the one to log: the GNU strerror_r may return a fixed string and
    // leave text unused.
    const char* message = ::strerror_r(err, text, sizeof text);
    write(2, source_file, line, message);
}
