// What the monitor dialog needs of the data log: the latest data-log record and the offset
// entry. The data log implements it; the monitor calls it on the user-interface thread.
#pragma once

#include <cstdint>

// The fields of the latest data-log record that the monitor shows.
struct monitor_record
{
    std::uint32_t type = 0;
    std::uint32_t a = 0;        // a request's position
    std::uint32_t b = 0;        // a request's id
    std::uint32_t position = 0; // shown signed
    std::int32_t offset = 0;
    std::uint32_t field_40 = 0;
    std::uint32_t corrected = 0;
};

class monitor_log_i
{
  public:
    virtual ~monitor_log_i() = default;
    // A copy of the latest record, taken under the holder's lock.
    virtual monitor_record latest_record() = 0;
    // Runs the offset dialog over the log's offset and applies an accepted entry.
    virtual void edit_offset() = 0;
};
