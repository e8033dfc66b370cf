/*
 * Turns acquisition events into records and passes them to the shared writer, the latest-record
 * holder or both. make() stamps a record with the counters and the offset, then append() takes the
 * writer's lock for it. Samples go through same_sample() first, which compares them with the last
 * one let through. start() and stop() bracket a log; between logs the writer drops what it is
 * given.
 */
#include "station/acquisition/datalog/dc_logger.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "platform/fd/unique_fd.h"
#include "station/acquisition/datalog/data_log_dialogs.h"
#include "station/acquisition/datalog/data_log_file.h"
#include "station/acquisition/datalog/isr.h"
#include "station/acquisition/requests/image_request.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/folders/file_system.h"
#include "station/core/globals/locked_global.h"

namespace {

using writer = locked_global<data_log_file>;

// log.cfg's byte: whether a stopped acquisition's data log is kept. A file that is missing,
// unreadable or empty is written again with 1: an empty file is a damaged one, and reading
// it as 0 would delete every data log from then on.
bool read_log_cfg()
{
    const std::filesystem::path folder = file_system().program_dir();
    if (folder.empty())
        return true;
    const std::filesystem::path path = folder / "log.cfg";
    {
        fd::unique_fd file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        unsigned char value = 0;
        // The raw byte counts, not a digit: a file holding the text "07" starts with 0x30 and so
        // keeps the logs.
        if (file.valid() && ::read(file.get(), &value, 1) == 1)
            return value != 0;
    }
    fd::unique_fd file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const unsigned char one = 1;
    if (file.valid() && ::write(file.get(), &one, 1) != 1)
        std::fprintf(stderr, "data log: cannot write %s\n", path.c_str());
    return true;
}

// How same_sample() treats one counter; the mask picks the bits that count as a change.
struct counter_rule
{
    bool compared;
    std::uint16_t mask;
};

// Counters 1 and 2 run too fast to be worth a record; counter 3 (frames) counts in steps of
// four, the encoder's low halves (7, 9) only by their high bytes.
constexpr counter_rule counter_rules[10] = {
    {false, 0},     {false, 0},     {true, 0xFFFC}, {true, 0xFFFF}, {true, 0xFFFF},
    {true, 0xFFFF}, {true, 0xFF00}, {true, 0xFFFF}, {true, 0xFF00}, {true, 0xFFFF},
};

} // namespace

dc_logger::dc_logger()
{
    // The setting is read once per logger; stop() copies it back into keep_ for the next
    // acquisition.
    configured_keep_ = read_log_cfg() ? 1 : 0;
    keep_ = configured_keep_;
}

void dc_logger::start()
{
    // Samples taken while no log was open were dropped but still remembered here, so the filter
    // starts afresh. A first sample with zero counters and offset equals this blank record and is
    // not written.
    last_sample_ = dc_record{};
    const dc_record record = make(dc_record::start);
    isr().set_record(record);
    // One call covers both steps, so no other thread's record can get in ahead of the start
    // record.
    writer::call([&](data_log_file& file) {
        file.open();
        file.append(record);
    });
}

void dc_logger::stop()
{
    // The stop record has to go in before the close, after which the writer drops records.
    append(make(dc_record::stop));
    writer::call([&](data_log_file& file) { file.close(keep_ == 0); });
    keep_ = configured_keep_;
}

void dc_logger::log_if_changed()
{
    const dc_record record = make(dc_record::sample);
    if (same_sample(record, last_sample_))
        return;
    last_sample_ = record;
    append(record);
}

void dc_logger::log_simulation(std::uint8_t on)
{
    append(make(on ? dc_record::simulation_on : dc_record::simulation_off));
}

void dc_logger::log_request(const image_request& request, std::uint32_t position)
{
    // With a request at 5000, a position of 4990 and an offset of 1, a is 5000 and corrected is
    // 4991.
    const dc_record record = make(dc_record::request, static_cast<std::uint32_t>(request.position),
                                  request.id, position);
    append(record);
    isr().set_record(record);
}

void dc_logger::note_request(const image_request& request)
{
    // Built without make(), so the counters, offset and corrected position stay zero.
    dc_record record;
    record.type = dc_record::request;
    record.a = static_cast<std::uint32_t>(request.position);
    record.b = request.id;
    isr().set_record(record);
}

void dc_logger::show_monitor()
{
    if (data_log_dialogs* dialogs = data_log_dialogs::installed())
        dialogs->show_monitor(*this);
}

void dc_logger::edit_offset()
{
    data_log_dialogs* dialogs = data_log_dialogs::installed();
    offset_entry entry;
    if (!dialogs || !dialogs->edit_offset(offset(), entry))
        return;
    // Feet × 192 leaves 32 bits for large entries: the sum is formed in 64 bits and an
    // offset that would not fit is refused rather than wrapped.
    std::int64_t delta = static_cast<std::int64_t>(entry.feet) * 192 +
                         static_cast<std::int64_t>(entry.inches) * 16 + entry.sixteenths;
    // An entry of 1 foot, 2 inches and 3 sixteenths is 192 + 32 + 3 = 227 here.
    if (entry.minus)
        delta = -delta;
    // From offset 0, 11184810 feet give 2147483520 and fit, while 30000000 feet give 5760000000
    // and leave the offset as it was.
    const std::int64_t next = static_cast<std::int64_t>(offset()) + delta;
    if (next < std::numeric_limits<std::int32_t>::min() ||
        next > std::numeric_limits<std::int32_t>::max())
        return;
    offset_.store(static_cast<std::int32_t>(next), std::memory_order_relaxed);
}

dc_record dc_logger::latest_record() const
{
    return isr().get_record();
}

bool dc_logger::same_sample(const dc_record& next, const dc_record& last)
{
    if (next.type != last.type || next.a != last.a || next.b != last.b ||
        next.position != last.position || next.offset != last.offset ||
        next.corrected != last.corrected)
        return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const counter_rule rule = counter_rules[i];
        // Counter 7 is at index 6: going from 0x1200 to 0x12FF is no change, but from 0x12FF to
        // 0x1300 is one.
        if (rule.compared &&
            (next.counters.values[i] & rule.mask) != (last.counters.values[i] & rule.mask))
            return false;
    }
    return true;
}

dc_record dc_logger::make(std::uint32_t type, std::uint32_t a, std::uint32_t b,
                          std::uint32_t position) const
{
    dc_record record;
    record.type = type;
    record.a = a;
    record.b = b;
    record.position = position;
    camera_trigger_2().read_counters(record.counters);
    record.reserved = 0;
    record.offset = offset();
    // Unsigned addition wraps modulo 2^32, so position 0 with offset -127 is stored as 4294967169.
    record.corrected = position + static_cast<std::uint32_t>(record.offset);
    return record;
}

void dc_logger::append(const dc_record& record)
{
    writer::call([&](data_log_file& file) { file.append(record); });
}
