/*
 * Forwards each facade call to the process-wide system_logger_imp through locked_global, so
 * callers need no reference to the writer.
 */
#include "station/core/log/system_logger.h"

#include "station/core/globals/locked_global.h"
#include "station/core/log/system_logger_imp.h"

namespace {

// The lambdas passed in capture their arguments by reference, so fn must run before the calling
// method returns and must not be kept.
template <class F> void with_log(F&& fn)
{
    locked_global<system_logger_imp>::call(std::forward<F>(fn));
}

} // namespace

void system_logger::set_debug(bool on)
{
    with_log([&](system_logger_imp& log) { log.set_debug(on); });
}

// The text is only borrowed: the writer copies it into its own line during the call.
void system_logger::log_record(const char* text)
{
    with_log([&](system_logger_imp& log) { log.log_record(text); });
}

void system_logger::log_error(const char* text)
{
    with_log([&](system_logger_imp& log) { log.log_error(text); });
}

void system_logger::log_warning(const char* text)
{
    with_log([&](system_logger_imp& log) { log.log_warning(text); });
}

void system_logger::log_debug(const char* text)
{
    with_log([&](system_logger_imp& log) { log.log_debug(text); });
}

void system_logger::log_fatal(const char* text)
{
    with_log([&](system_logger_imp& log) { log.log_fatal(text); });
}

void system_logger::flush(std::uint32_t keep)
{
    with_log([&](system_logger_imp& log) { log.flush(keep); });
}

// The writer object stays in place; later records still reach it but no longer go to disk.
void system_logger::close()
{
    with_log([&](system_logger_imp& log) { log.close(); });
}
