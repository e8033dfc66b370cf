#include "fuzz/protocol_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "station/acquisition/requests/image_request.h"
#include "station/host/protocol/host_messages.h"

namespace fuzz {

namespace {

void append_hex(std::string& out, const void* data, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
}

} // namespace

byte_buffer_registry& chunk_registry()
{
    static byte_buffer_registry registry;
    return registry;
}

bool transcript_link::send(const void* data, std::uint32_t length, std::uint32_t)
{
    transcript_ += "sent ";
    append_hex(transcript_, data, length);
    transcript_ += '\n';
    return true;
}

void transcript_target::host_reset()
{
    transcript_ += "host_reset\n";
}

void transcript_target::report_status(std::int32_t count, std::uint32_t clock)
{
    transcript_ += "status " + std::to_string(count) + ' ' + std::to_string(clock) + '\n';
    if (handler_)
        handler_->report_status(count + 1, clock + 1);
}

bool transcript_target::map_position(msg_position_sync* body)
{
    transcript_ += "map " + std::to_string(body->clock) + '\n';
    const bool accepted = body->clock % 2 == 0;
    body->clock = 0x01020304;
    return accepted;
}

void transcript_target::request_display(std::uint32_t image_id)
{
    transcript_ += "display " + std::to_string(image_id) + '\n';
}

void transcript_target::stop_acquisition()
{
    transcript_ += "stop\n";
}

void transcript_target::set_simulation(bool on)
{
    transcript_ += on ? "simulation on\n" : "simulation off\n";
}

void transcript_target::request_image(image_request* r, std::uint32_t position, bool flag)
{
    transcript_ += "image " + std::to_string(r->side) + ' ' + std::to_string(r->position) + ' ' +
                   std::to_string(r->length) + ' ' + std::to_string(r->id) + ' ' +
                   std::to_string(r->second_position) + ' ' + std::to_string(position) + ' ' +
                   std::to_string(flag) + '\n';
}

void transcript_target::start_acquisition(const char16_t* name, bool run_direct)
{
    // The name must be terminated inside what the handler gave: reading it to its end is what
    // the main dialog does, and the sanitizer sees any overrun.
    const std::u16string_view text(name);
    transcript_ += "start " + std::to_string(run_direct) + ' ';
    append_hex(transcript_, text.data(), text.size() * sizeof(char16_t));
    transcript_ += '\n';
}

void transcript_target::set_line_scale(float)
{
    transcript_ += "line_scale\n";
}

protocol_session::protocol_session()
{
    chunk_registry();
    handler_.set_listener(&bridge_);
    handler_.enable();
    handler_.set_key(1);
    target_.answer_through(&handler_);
}

void protocol_session::receive(const std::uint8_t* data, std::size_t length)
{
    // The link never hands over a null pointer, not even with its end-of-connection mark.
    static const char none = 0;
    const char* bytes = length > 0 ? reinterpret_cast<const char*>(data) : &none;
    handler_.on_data(bytes, static_cast<std::int32_t>(length), 1);
}

void transcripts_differ(const char* what, const std::string& expected, const std::string& actual)
{
    std::fprintf(stderr, "protocol handler: %s\n--- expected\n%s--- actual\n%s", what,
                 expected.c_str(), actual.c_str());
    std::abort();
}

} // namespace fuzz
