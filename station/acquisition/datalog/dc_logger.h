// Builds the data-log records of one data-collection controller and hands them to the
// process-wide writer: acquisition start and stop, simulation switches, image requests and
// the periodic sample of the trigger board's counters, written only when it changed.
// Start, stop and requests come from the host or user-interface thread, samples and the
// dialogs from the user-interface thread; the offset is read from any of them.
#pragma once

#include <atomic>
#include <cstdint>

#include "station/acquisition/datalog/dc_record.h"

struct image_request;

class dc_logger
{
  public:
    // Reads log.cfg in the program's folder (writing it with 1 when it is missing or empty).
    dc_logger();
    virtual ~dc_logger() = default;

    // Opens the data log with a start record, which also becomes the latest record.
    void start();
    // Appends a stop record and closes the log, deleting it when log.cfg said 0.
    void stop();
    // The periodic sample, appended only when it differs from the last one appended.
    void log_if_changed();
    void log_simulation(std::uint8_t on);
    // A request record, appended and made the latest record.
    void log_request(const image_request& request, std::uint32_t position);
    // Makes the request the latest record (type, position, id only); nothing is appended.
    void note_request(const image_request& request);

    // The modal monitor dialog over this logger.
    void show_monitor();
    // The modal offset entry; an accepted entry changes the offset unless the result would
    // leave 32 bits, which is refused.
    void edit_offset();

    // The latest start or request record.
    dc_record latest_record() const;
    std::int32_t offset() const { return offset_.load(std::memory_order_relaxed); }
    bool keep() const { return keep_ != 0; }
    bool configured_keep() const { return configured_keep_ != 0; }

    // The change filter: true when the sample counts as unchanged. Counters 1 and 2 are not
    // compared, counter 3 without its two lowest bits, counters 7 and 9 by their high bytes,
    // the field at 40 not at all.
    static bool same_sample(const dc_record& next, const dc_record& last);

  private:
    // A record of the type with the board's counters and the offset; the trigger's lock is
    // taken here, never under the writer's.
    dc_record make(std::uint32_t type, std::uint32_t a = 0, std::uint32_t b = 0,
                   std::uint32_t position = 0) const;
    static void append(const dc_record& record);

    dc_record last_sample_{};
    // Written by the offset dialog, read by every thread that makes records.
    std::atomic<std::int32_t> offset_{0};
    std::uint8_t keep_ = 1;
    std::uint8_t configured_keep_ = 1;
};
