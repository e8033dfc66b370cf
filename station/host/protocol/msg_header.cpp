/*
 * Moves the header between its struct and a stream as four 16-bit words, with the byte order left
 * to the stream.
 */
#include "station/host/protocol/msg_header.h"

#include "streams/in_stream_interface.h"
#include "streams/out_stream_interface.h"

msg_header::msg_header(std::uint16_t total_length, std::uint16_t session, std::uint16_t reserved,
                       std::uint16_t id)
    : total_length(total_length), session(session), reserved(reserved), id(id)
{
}

void msg_header::read(in_stream_interface& in, msg_header& h)
{
    // Collected locally so that a throw midway never reaches h; words[0] is the total length,
    // words[3] the id.
    unsigned short words[4];
    for (unsigned short& w : words)
        in >> w;
    h = msg_header(words[0], words[1], words[2], words[3]);
}

void msg_header::write(out_stream_interface& out, const msg_header& h)
{
    out << static_cast<unsigned short>(h.total_length) << static_cast<unsigned short>(h.session)
        << static_cast<unsigned short>(h.reserved) << static_cast<unsigned short>(h.id);
}
