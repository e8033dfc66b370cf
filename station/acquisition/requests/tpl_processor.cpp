/*
 * Writes time-stamped positions from a shared source to a text file, with a zero record first and,
 * on a stop event, a repeat of the last position. The thread loop moves records from the source
 * into a batch, then fires a flush event to itself to have the batch written. initialize must
 * succeed before run, since it opens the file.
 */
#include "station/acquisition/requests/tpl_processor.h"

#include "runtime/win_dispatcher.h"
#include "station/acquisition/requests/tpr_container.h"

namespace {

constexpr const char* record_path = "./TPL/tpl_record.txt";
constexpr long stop_signalled = 0;
constexpr long flush_signalled = 1;
constexpr long timed_out = 258;
// Waits of 100 ms between collections.
constexpr int collect_every = 10;

} // namespace

bool tpl_processor::initialize()
{
    // Opening does not create the folder, so a missing TPL makes this fail; an existing record
    // file is emptied.
    file_.open(record_path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file_.is_open())
        return false;
    time_pos_report first(local_time_);
    first.stamp(0);
    write_record(first);
    return true;
}

void tpl_processor::run()
{
    win_dispatcher wait;
    wait.add(stop_event_);
    wait.add(flush_event_);
    int countdown = collect_every;
    for (;;) {
        const long which = wait.select(100);
        if (which == stop_signalled) {
            stop_event_.clear();
            // Late arrivals are written before the closing record is stamped, because write_record
            // updates last_position_.
            collect();
            write_batch();
            time_pos_report last(local_time_);
            last.stamp(last_position_);
            write_record(last);
            return;
        }
        if (which == flush_signalled) {
            flush_event_.clear();
            write_batch();
        } else if (which == timed_out) {
            // Ten timeouts bring the count from 10 to 0 and the eleventh collects, after about 1.1
            // s of waiting.
            if (countdown > 0) {
                --countdown;
            } else {
                collect();
                countdown = collect_every;
            }
        } else if (which < 0) {
            // The engine asks the thread to stop: the waits fail from now on.
            return;
        }
    }
}

void tpl_processor::cleanup()
{
    batch_.clear();
    stop_event_.clear();
    // The final collect in run can leave this event fired.
    flush_event_.clear();
    if (file_.is_open())
        file_.close();
}

void tpl_processor::close() const
{
    // Only signals; the caller must still wait for the thread to end.
    stop_event_.fire();
}

void tpl_processor::collect()
{
    if (!source_)
        return;
    source_->lock();
    if (source_->count() > 0) {
        while (auto record = source_->take())
            batch_.push_back(std::move(record));
        flush_event_.fire();
    }
    source_->unlock();
}

void tpl_processor::write_batch()
{
    for (const auto& record : batch_)
        write_record(*record);
    batch_.clear();
}

void tpl_processor::write_record(const time_pos_report& record)
{
    // The signed cast writes 0xFFFFFFFF as -1.
    file_ << record.text() << ',' << static_cast<std::int32_t>(record.position()) << "\r\n";
    file_.flush();
    last_position_ = record.position();
    last_time_ = record.file_time();
}
