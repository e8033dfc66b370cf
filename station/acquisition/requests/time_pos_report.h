// One track position with the time at which it was taken, as the time-position recorder
// writes it. A plain value; one thread at a time.
#pragma once

#include <cstdint>

class time_pos_report
{
  public:
    // local_time 1: stamped with the local time; 0: with UTC.
    explicit time_pos_report(std::uint8_t local_time = 0) : local_time_(local_time) {}
    time_pos_report(const time_pos_report&) = default;
    time_pos_report& operator=(const time_pos_report&) = default;
    virtual ~time_pos_report() = default;

    // Takes the position and the current time.
    void stamp(std::uint32_t position);

    std::uint32_t position() const { return position_; }
    // "YYYY-MM-DD_hh:mm:ss.mmm", empty before the first stamp.
    const char* text() const { return text_; }
    // 100 ns units since 1601-01-01, in the time base of the stamp (local or UTC).
    std::uint64_t file_time() const { return file_time_; }
    // A heap copy, owned by the caller.
    time_pos_report* clone() const { return new time_pos_report(*this); }

  private:
    std::uint32_t position_ = 0;
    std::uint8_t local_time_;
    std::uint64_t file_time_ = 0;
    char text_[24] = {};
};
