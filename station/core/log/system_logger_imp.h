// The session log's writer: records are formatted at once, queued in memory and appended to
// this run's file "Quorin_Logs/Session_DDMMYY_HHMM.log" beside the program in batches. One
// process-wide instance, reached through the system_logger facade under its lock; not
// thread-safe by itself.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "station/core/log/system_logger_i.h"

class log_clock;

class system_logger_imp : public system_logger_i
{
  public:
    // Records kept in memory at most; beyond it the oldest are dropped and counted.
    static constexpr std::size_t max_queued_lines = 10000;

    // The process-wide writer: the program folder from directory_mapper, the local clock.
    system_logger_imp();
    // app_directory ends with "/"; clock must outlive the writer. Reads "Logging" from the
    // program's registry branch, makes the folder, names the file, queues the opening banner.
    system_logger_imp(std::string app_directory, const log_clock& clock);
    // When anything beyond the opening banner was queued, writes the whole queue with the
    // closing record; a run with nothing to say leaves no file.
    ~system_logger_imp() override;

    system_logger_imp(const system_logger_imp&) = delete;
    system_logger_imp& operator=(const system_logger_imp&) = delete;

    void set_debug(bool on) override;
    void log_record(const char* text) override;
    void log_error(const char* text) override;
    void log_warning(const char* text) override;
    void log_debug(const char* text) override;
    void log_fatal(const char* text) override;
    void flush(std::uint32_t keep) override;
    void close() override;

    // The folder exists and the file name is built.
    bool path_ok() const { return path_ok_; }
    const std::string& path() const { return path_; }
    bool debug() const { return debug_; }
    std::size_t queued_lines() const { return queue_.size(); }
    // Records dropped because the queue was full.
    std::uint64_t dropped_lines() const { return dropped_; }

  private:
    void build_path(const std::string& app_directory);
    void queue_record(int kind, const char* text);
    // Appends the queue oldest first; a line whose write fails stays queued with all after it.
    void write_queue();

    const log_clock& clock_;
    std::string path_;
    std::deque<std::string> queue_;
    bool path_ok_ = false;
    bool debug_ = false;
    bool flushing_ = false;
    std::uint32_t queued_count_ = 0;
    std::uint32_t banner_count_ = 0;
    std::uint64_t dropped_ = 0;
};
