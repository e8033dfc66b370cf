/*
 * Supplies local time by splitting one CLOCK_REALTIME reading into calendar fields and
 * milliseconds.
 */
#include "station/core/log/log_clock.h"

#include <ctime>

namespace {

class local_clock final : public log_clock
{
  public:
    log_time now() const override
    {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        std::tm parts{};
        ::localtime_r(&ts.tv_sec, &parts);
        // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1. Nanoseconds
        // are truncated: 999999999 gives 999.
        return {parts.tm_year + 1900,
                parts.tm_mon + 1,
                parts.tm_mday,
                parts.tm_hour,
                parts.tm_min,
                parts.tm_sec,
                static_cast<int>(ts.tv_nsec / 1000000)};
    }
};

} // namespace

const log_clock& log_clock::local()
{
    static const local_clock clock;
    return clock;
}
