// The session log's nine operations, shared by the writer and its facade.
#pragma once

#include <cstdint>

class system_logger_i
{
  public:
    virtual ~system_logger_i() = default;
    virtual void set_debug(bool on) = 0;
    // Texts are zero-terminated narrow strings; no operation reports anything.
    virtual void log_record(const char* text) = 0;
    virtual void log_error(const char* text) = 0;
    virtual void log_warning(const char* text) = 0;
    // Queued only while debug records are on.
    virtual void log_debug(const char* text) = 0;
    virtual void log_fatal(const char* text) = 0;
    // Appends the whole queue to the file once more than keep records wait.
    virtual void flush(std::uint32_t keep) = 0;
    // Writes the closing record with everything queued; nothing is written afterwards.
    virtual void close() = 0;
};
