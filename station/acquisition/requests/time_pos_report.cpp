#include "station/acquisition/requests/time_pos_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t epoch_1601 = 116444736000000000;

} // namespace

void time_pos_report::stamp(std::uint32_t position)
{
    position_ = position;
    const auto now = std::chrono::system_clock::now();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    const std::time_t seconds = static_cast<std::time_t>(us.count() / 1000000);
    const int micros = static_cast<int>(us.count() % 1000000);
    std::tm parts{};
    if (local_time_)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    // Formatted wide, then cut to the field: a year beyond four digits must not overrun it.
    char wide[64];
    std::snprintf(wide, sizeof wide, "%04d-%02d-%02d_%02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  micros / 1000);
    std::memset(text_, 0, sizeof text_);
    std::memcpy(text_, wide, std::min(std::strlen(wide), sizeof text_ - 1));
    // The stamp's own wall-clock fields, so a local stamp keeps its local time.
    const std::int64_t wall = static_cast<std::int64_t>(timegm(&parts));
    file_time_ = static_cast<std::uint64_t>(epoch_1601 + wall * 10000000 + micros * 10);
}
