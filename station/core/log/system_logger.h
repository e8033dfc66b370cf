// Facade of the process-wide session log: no data, build it on the stack wherever a record is
// written. Every call holds the session log's lock for its whole length (a flush writes the
// file under it). Any thread. Without a process-wide session log (a test that declares
// none) every call does nothing.
#pragma once

#include "station/core/log/system_logger_i.h"

class system_logger : public system_logger_i
{
  public:
    void set_debug(bool on) override;
    void log_record(const char* text) override;
    void log_error(const char* text) override;
    void log_warning(const char* text) override;
    void log_debug(const char* text) override;
    void log_fatal(const char* text) override;
    void flush(std::uint32_t keep) override;
    void close() override;
};
