/*
 * Builds host messages byte by byte and records what a handler does in answer. The builders stack
 * up: words go into bodies, bodies into messages, and messages into one stream for a test to feed
 * in. On the other side the link keeps each send as one byte vector and the target turns each call
 * into a short text, so a test compares plain values. Both guard their lists with a mutex and hand
 * out copies.
 */
#include "station/host/protocol/tests/handler_fixture.h"

#include <functional>

#include "station/acquisition/requests/image_request.h"
#include "station/host/protocol/host_messages.h"

namespace host_test {

// High byte first: 0x1234 goes out as 0x12, 0x34.
void put16(bytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

void put32(bytes& b, std::uint32_t v)
{
    put16(b, std::uint16_t(v >> 16));
    put16(b, std::uint16_t(v));
}

// The total is written as given, even when it disagrees with the body, which lets tests declare
// lengths that are too short or too long. The session word is 3 and the reserved word 0.
bytes message_with_length(std::uint16_t total, std::uint16_t id, const bytes& body)
{
    bytes b;
    put16(b, total);
    put16(b, 3);
    put16(b, 0);
    put16(b, id);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

bytes message(std::uint16_t id, const bytes& body, std::uint16_t)
{
    return message_with_length(std::uint16_t(8 + body.size()), id, body);
}

bytes login(std::uint16_t session)
{
    bytes body;
    put16(body, session);
    return message(msg_id::login, body);
}

// The short form is 14 bytes and the long form 18. A negative position goes out in two's
// complement, -5 as FF FF FF FB, and the last word and the long tail are filler with recognisable
// values.
bytes image_request_body(std::uint32_t id, std::int32_t position, std::uint16_t length,
                         std::uint16_t flags, bool long_form)
{
    bytes b;
    put32(b, id);
    put32(b, std::uint32_t(position));
    put16(b, length);
    put16(b, flags);
    put16(b, 0xBEEF);
    if (long_form)
        put32(b, 0xCAFEF00D);
    return b;
}

// Adds no terminator, so the name's length follows from the message length alone: "AB" gives four
// bytes and a total of 12.
bytes utf16_body(const std::u16string& name)
{
    bytes b;
    for (char16_t c : name)
        put16(b, std::uint16_t(c));
    return b;
}

bytes concat(std::initializer_list<bytes> parts)
{
    bytes all;
    for (const bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

bool recording_link::send(const void* data, std::uint32_t length, std::uint32_t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Copies the bytes, so the record does not depend on the caller's buffer after the call.
    sent_.emplace_back(p, p + length);
    return true;
}

bool recording_link::is_connected()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_;
}

void recording_link::set_connected(bool c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = c;
}

std::vector<bytes> recording_link::sent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
}

bytes recording_link::stream()
{
    std::lock_guard<std::mutex> lock(mutex_);
    bytes all;
    for (const bytes& m : sent_)
        all.insert(all.end(), m.begin(), m.end());
    return all;
}

void recording_link::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.clear();
}

void recording_target::record(std::string s)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(s));
}

std::vector<std::string> recording_target::calls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void recording_target::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void recording_target::host_reset()
{
    record("host_reset");
}

void recording_target::report_status(std::int32_t count, std::uint32_t clock)
{
    record("status(" + std::to_string(count) + "," + std::to_string(clock) + ")");
    // Runs after record has released the mutex, so the answer may itself use this target without a
    // deadlock.
    if (status_answer)
        status_answer(count, clock);
}

bool recording_target::map_position(msg_position_sync* body)
{
    record("map(" + std::to_string(body->clock) + ")");
    // Decided before the clock is overwritten, since the new value is even and would accept every
    // sample. The fixed value shows in the reply as bytes 1, 2, 3, 4, which proves that the
    // changed body is what goes back.
    const bool accepted = body->clock % 2 == 0;
    body->clock = 0x01020304;
    return accepted;
}

void recording_target::request_display(std::uint32_t image_id)
{
    record("display(" + std::to_string(image_id) + ")");
}

void recording_target::stop_acquisition()
{
    record("stop");
}

void recording_target::set_simulation(bool on)
{
    record(on ? "simulation(on)" : "simulation(off)");
}

void recording_target::request_image(image_request* r, std::uint32_t position, bool flag)
{
    // The argument position is unsigned, so -5 shows as pos=-5 from the request but as
    // at=4294967291 here.
    record("image(side=" + std::to_string(r->side) + ",pos=" + std::to_string(r->position) +
           ",len=" + std::to_string(r->length) + ",id=" + std::to_string(r->id) +
           ",second=" + std::to_string(r->second_position) + ",at=" + std::to_string(position) +
           ",flag=" + std::to_string(flag) + ")");
}

void recording_target::start_acquisition(const char16_t* name, bool run_direct)
{
    // The assignment stops at the first zero unit, so name must be terminated. The full UTF-16
    // text stays in last_name, while the recorded text shows units of 128 and above as '?'.
    last_name = name;
    std::string ascii;
    for (char16_t c : last_name)
        ascii.push_back(c < 128 ? char(c) : '?');
    record("start(" + ascii + "," + std::to_string(run_direct) + ")");
}

void recording_target::set_line_scale(float)
{
    record("line_scale");
}

} // namespace host_test
