/*
 * Turns records into stamped lines, holds them in a bounded queue and appends them to one session
 * file when flush, close or the destructor asks. Construction reads the debug switch, builds the
 * path and, if that works, queues a banner; path_ok_ then gates all file writing. queued_count_
 * counts records ever queued, not those waiting, which lets flush and the destructor recognise a
 * session that has nothing but its banner.
 */
#include "station/core/log/system_logger_imp.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/fd/unique_fd.h"
#include "platform/files/write_all.h"
#include "platform/registry/registry_store.h"
#include "station/core/folders/directory_mapper.h"
#include "station/core/log/log_clock.h"

namespace {

constexpr std::uint32_t max_queued_count = 0x7FFFFFFF;
// The line buffer (stamp, prefix, text, line feed, terminator) and the path buffer.
constexpr std::size_t line_buffer = 512;
constexpr std::size_t path_buffer = 260;

const char* const prefixes[] = {
    "Log record: ", "Error: ", "Warning: ", "Debug Info: ", "Fatal error: "};
constexpr int kind_record = 0;
constexpr int kind_error = 1;
constexpr int kind_warning = 2;
constexpr int kind_debug = 3;
constexpr int kind_fatal = 4;

// Read directly, four bytes, without looking at the type: the writer is built at load,
// before the start-up code has made sure the branch exists.
bool debug_switch_on()
{
    registry_value value;
    if (registry_store::query(u"SOFTWARE\\Korvath Rail\\Trevik7260", u"Logging", value) !=
            registry_store::status::ok ||
        value.data.size() > 4)
        return false;
    // Assembled lowest byte first: 01 00 00 00 gives 1. An empty value leaves 0, so the switch is
    // off. The four-byte limit above keeps the shift below 32.
    std::uint32_t on = 0;
    for (std::size_t i = 0; i < value.data.size(); ++i)
        on |= std::uint32_t(value.data[i]) << (8 * i);
    return on != 0;
}

// Cuts a narrow text so that it fits room bytes, backing off a partial UTF-8 character.
std::string_view fitted(std::string_view text, std::size_t room)
{
    if (text.size() <= room)
        return text;
    // text[end] is the first byte left out; if it is a continuation byte, the cut lies inside a
    // character. With room 4, "abc" plus a two-byte character backs off to 3.
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The file is written as a text-mode stream writes it: every line feed on disk is CR LF.
std::string disk_form(const std::string& line)
{
    std::string out;
    out.reserve(line.size() + 2);
    for (char c : line) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

system_logger_imp::system_logger_imp()
    : system_logger_imp(directory_mapper().get_app_directory(), log_clock::local())
{
}

system_logger_imp::system_logger_imp(std::string app_directory, const log_clock& clock)
    : clock_(clock)
{
    debug_ = debug_switch_on();
    build_path(app_directory);
    if (path_ok_) {
        queue_record(kind_record, "System-7260. System Log File started.");
        banner_count_ = queued_count_;
    }
}

void system_logger_imp::build_path(const std::string& app_directory)
{
    const std::string folder = app_directory + "Quorin_Logs/";
    // Leaving here keeps path_ok_ false: records are still queued, but write_queue does nothing.
    if (app_directory.empty() || folder.size() >= path_buffer)
        return;
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return;
    const log_time t = clock_.now();
    char name[64];
    // 5 March 2026 at 14:07 gives Session_050326_1407.log.
    std::snprintf(name, sizeof name, "Session_%02d%02d%02d_%02d%02d.log", t.day, t.month,
                  t.year - 2000, t.hour, t.minute);
    if (folder.size() + std::string_view(name).size() >= path_buffer)
        return;
    path_ = folder + name;
    path_ok_ = true;
}

system_logger_imp::~system_logger_imp()
{
    // Flushing does not lower queued_count_, so a fully flushed session still gets its closing
    // record. After close, path_ok_ is false and no second one is written.
    if (path_ok_ && queued_count_ > banner_count_) {
        queue_record(kind_record, "System-7260. System Log File closed.");
        write_queue();
    }
}

void system_logger_imp::set_debug(bool on)
{
    debug_ = on;
}

void system_logger_imp::log_record(const char* text)
{
    queue_record(kind_record, text);
}

void system_logger_imp::log_error(const char* text)
{
    queue_record(kind_error, text);
}

void system_logger_imp::log_warning(const char* text)
{
    queue_record(kind_warning, text);
}

void system_logger_imp::log_debug(const char* text)
{
    if (debug_)
        queue_record(kind_debug, text);
}

void system_logger_imp::log_fatal(const char* text)
{
    queue_record(kind_fatal, text);
}

void system_logger_imp::queue_record(int kind, const char* text)
{
    // Records arriving during a flush are discarded, so the queue cannot grow while write_queue
    // drains it.
    if (flushing_)
        return;
    const log_time t = clock_.now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                  t.millisecond);
    std::string line = std::string(stamp) + prefixes[kind];
    // Leaves space for line feed and terminator. A 12-byte stamp and "Error: " make 19, so the
    // text gets 491 bytes and the line ends at 511. The min keeps the unsigned subtraction from
    // wrapping.
    const std::size_t room = line_buffer - 1 - 1 - std::min(line.size(), line_buffer - 2);
    line += fitted(text ? text : "", room);
    line += '\n';
    if (queue_.size() >= max_queued_lines) {
        queue_.pop_front();
        ++dropped_;
    }
    queue_.push_back(std::move(line));
    // Stops at the maximum, since wrapping to zero would make a long session look empty.
    if (queued_count_ < max_queued_count)
        ++queued_count_;
}

void system_logger_imp::flush(std::uint32_t keep)
{
    // The banner plus one record stay in memory whatever keep is. This also means that close on a
    // session with only its banner, two records in all, creates no file.
    if (queued_count_ <= 2)
        return;
    flushing_ = true;
    // The comparison is strict: with keep 5, five waiting lines stay and a sixth sends all six.
    if (queue_.size() > keep && !queue_.empty())
        write_queue();
    flushing_ = false;
}

void system_logger_imp::write_queue()
{
    if (!path_ok_ || queue_.empty())
        return;
    fd::unique_fd file(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!file.valid())
        return;
    while (!queue_.empty() && files::write_all(file.get(), disk_form(queue_.front())))
        queue_.pop_front();
}

void system_logger_imp::close()
{
    queue_record(kind_record, "System-7260. System Log File closed.");
    static_cast<system_logger_i*>(this)->flush(0);
    // Cleared only after the flush, because write_queue needs it set.
    path_ok_ = false;
}
