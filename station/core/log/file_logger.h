// The level-filtered text log: a level (0 NONE to 6 TRACE) and a file path, loaded from the
// registry and edited by the logger dialog. One process-wide instance, plain data with no
// constructor, so it is ready before any code runs. No lock: only the user-interface thread
// touches it.
#pragma once

#include <cstdint>

class file_logger
{
  public:
    static constexpr std::uint32_t path_units = 260;

    // The process-wide instance.
    static file_logger& instance();

    // Clears the path; reads "LogLevel" and, when that succeeds, "LogFile" from the program's
    // registry branch; a missing "LogLevel" gives level 0.
    void load();
    // Writes one line of level 1 to 6 when the configured level lets it through: to the
    // debugger output, and appended to the file when a path is set. Other levels are refused.
    void write(std::uint32_t level, const char* source_file, int line, const char* message);
    // The text of the calling thread's last error (errno), at level 2.
    void write_last_error(const char* source_file, int line);

    std::uint32_t level() const { return level_; }
    void set_level(std::uint32_t level) { level_ = level; }
    // The path field, 260 UTF-16 units with its terminator; the logger dialog edits it here.
    char16_t* path() { return path_; }

  private:
    std::uint32_t level_;
    char16_t path_[path_units];
};
