#include "fuzz/protocol_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>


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

void transcript_target::record(std::string s)
{
    transcript_ += s;
    transcript_ += '\n';
}

void transcript_target::start_acquisition(const char16_t* name, bool run_direct)
{
    // The name must be terminated inside what the handler gave: reading it to its end is what
    // the main dialog does, and the sanitizer sees any overrun.
    const std::u16string_view text(name);
    std::string line = "start " + std::to_string(run_direct) + ' ';
    append_hex(line, text.data(), text.size() * sizeof(char16_t));
    record(std::move(line));
}

protocol_session::protocol_session()
{
    chunk_registry();
    handler_.set_listener(&bridge_);
    handler_.enable();
    handler_.set_key(1);
    // Answers status requests through the handler, as the main dialog does.
    target_.status_answer = [this](std::int32_t count, std::uint32_t clock) {
        handler_.report_status(count + 1, clock + 1);
    };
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
