/*
 * Plays the far end from the script and notes the calls in the shared record. Input becomes
 * readable only through bytes_waiting, which moves scripted arrivals into pending_; a read without
 * an earlier look gets nothing.
 */
#include "platform/serial/scripted_port.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace serial {

scripted_port::scripted_port(port_script script, std::shared_ptr<port_record> record)
    : script_(std::move(script)), record_(std::move(record))
{
}

scripted_port::~scripted_port()
{
    record_->closed = true;
}

bool scripted_port::configure(const port_timeouts& timeouts)
{
    record_->timeouts = timeouts;
    record_->configured = script_.configure_ok;
    return script_.configure_ok;
}

bool scripted_port::set_rts(bool on)
{
    record_->rts.push_back(on);
    return true;
}

int scripted_port::write(const void* data, std::size_t n)
{
    if (!script_.takes_bytes) {
        // Really sleeps: with a constant of 50 and a multiplier of 10, four bytes take 50 + 4 × 10
        // = 90 ms.
        const std::uint32_t bound = record_->timeouts.write_bound(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(bound));
        record_->write_waits.push_back(bound);
        return 0;
    }
    record_->written.append(static_cast<const char*>(data), n);
    return static_cast<int>(n);
}

bool scripted_port::wait_transmit_empty()
{
    ++record_->drains;
    return script_.takes_bytes;
}

int scripted_port::bytes_waiting()
{
    // With arrivals {0, 5} the first look reports 0 and the second 5; later looks add nothing.
    const auto look = static_cast<std::size_t>(record_->waiting_looks++);
    if (look < script_.arrivals.size())
        pending_ += script_.arrivals[look];
    return static_cast<int>(pending_);
}

int scripted_port::read(void* data, std::size_t n)
{
    // Never waits: with 5 pending, reads of 3 return 3, 2, then 0.
    const std::size_t got = std::min(n, pending_);
    std::fill_n(static_cast<unsigned char*>(data), got, 'x');
    pending_ -= got;
    record_->reads.push_back(static_cast<int>(got));
    return static_cast<int>(got);
}

} // namespace serial
