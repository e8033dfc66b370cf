// The 8-byte header that starts every host message: total length, session, reserved word and
// message id, four big-endian u16 in this order. Plain value; any thread.
#pragma once

#include <cstdint>

class in_stream_interface;
class out_stream_interface;

struct msg_header
{
    static constexpr std::uint16_t size = 8;

    msg_header() = default;
    msg_header(std::uint16_t total_length, std::uint16_t session, std::uint16_t reserved,
               std::uint16_t id);

    // Both move the four words in wire order; a read that runs out throws the stream's
    // err_buffer_exhausted with h untouched.
    static void read(in_stream_interface& in, msg_header& h);
    static void write(out_stream_interface& out, const msg_header& h);

    std::uint16_t total_length = 0;
    std::uint16_t session = 0;
    std::uint16_t reserved = 0;
    std::uint16_t id = 0;
};
