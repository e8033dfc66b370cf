/*
 * Moves message records to and from streams one field at a time, so struct padding never reaches
 * the wire and the order of the statements is the wire format. A write sends the header and then
 * the body, while a read fills the body alone and leaves m.header as it was. The helpers fix the
 * width of the integers; bool, float, double and char use the stream's own operators.
 */
#include "station/host/protocol/host_messages.h"

#include "streams/in_stream_interface.h"
#include "streams/out_stream_interface.h"

namespace {

// Scalars go through the stream operation of their wire type: u16 as unsigned short, u32 as
// unsigned long, i32 as long (both four bytes in every stream).
void put16(out_stream_interface& out, std::uint16_t v)
{
    out << static_cast<unsigned short>(v);
}

void put32(out_stream_interface& out, std::uint32_t v)
{
    out << static_cast<unsigned long>(v);
}

void put_i32(out_stream_interface& out, std::int32_t v)
{
    out << static_cast<long>(v);
}

std::uint16_t get16(in_stream_interface& in)
{
    unsigned short v = 0;
    in >> v;
    return v;
}

std::uint32_t get32(in_stream_interface& in)
{
    unsigned long v = 0;
    in >> v;
    // Where unsigned long has eight bytes, the cast keeps the low four.
    return static_cast<std::uint32_t>(v);
}

std::int32_t get_i32(in_stream_interface& in)
{
    long v = 0;
    in >> v;
    return static_cast<std::int32_t>(v);
}

} // namespace

void write(out_stream_interface& out, const msg_not_logged_in& m)
{
    msg_header::write(out, m.header);
    put16(out, m.session);
}

void write(out_stream_interface& out, const msg_login_reply& m)
{
    msg_header::write(out, m.header);
    // The four words precede the version: 8 + 6 body bytes after the 8-byte header make the
    // declared 22.
    for (std::uint16_t w : m.words)
        put16(out, w);
    put16(out, m.major);
    put16(out, m.minor);
    put16(out, m.build);
}

void write(out_stream_interface& out, const msg_position_sync& m)
{
    msg_header::write(out, m.header);
    put32(out, m.clock);
    out << m.flag;
}

void write(out_stream_interface& out, const msg_image_failed& m)
{
    msg_header::write(out, m.header);
    put32(out, m.request_id);
    put16(out, m.code_a);
    put16(out, m.code_b);
}

void write(out_stream_interface& out, const msg_image_covered& m)
{
    msg_header::write(out, m.header);
    put16(out, m.constant);
    put32(out, m.request_id);
    put32(out, m.covering_id);
}

void write(out_stream_interface& out, const msg_image_served& m)
{
    msg_header::write(out, m.header);
    put32(out, m.request_id);
    put_i32(out, m.position);
}

void write(out_stream_interface& out, const msg_rejected& m)
{
    msg_header::write(out, m.header);
    put16(out, m.one);
    put16(out, m.rejected_id);
}

void write(out_stream_interface& out, const msg_status& m)
{
    msg_header::write(out, m.header);
    put_i32(out, m.count);
    put32(out, m.clock);
}

void write(out_stream_interface& out, const msg_start_acquisition_ack& m)
{
    msg_header::write(out, m.header);
    put_i32(out, m.value);
}

void write(out_stream_interface& out, const msg_start_run_ack& m)
{
    msg_header::write(out, m.header);
    put_i32(out, m.value);
}

void read(in_stream_interface& in, msg_position_sync& m)
{
    m.clock = get32(in);
    in >> m.flag;
}

void read(in_stream_interface& in, msg_image_request& m)
{
    m.request_id = get32(in);
    m.position = get_i32(in);
    m.length = get16(in);
    m.flags = get16(in);
    // Read although ignored, because the long form's last field starts right after it.
    m.ignored = get16(in);
}

void read_long_form(in_stream_interface& in, msg_image_request& m)
{
    // Takes the first 14 bytes, so the i32 that follows completes the 18.
    read(in, m);
    m.ignored_long = get_i32(in);
}

void read(in_stream_interface& in, msg_display_request& m)
{
    m.image_id = get32(in);
}

void read(in_stream_interface& in, msg_1660& m)
{
    m.value = get32(in);
    in >> m.f >> m.d1 >> m.d2;
    // Takes exactly 16 characters and adds no terminator, so text may end without a zero.
    for (char& c : m.text)
        in >> c;
}

void read(in_stream_interface& in, msg_status& m)
{
    // The count comes before the clock on the wire, the reverse of position_pair's x and y.
    m.count = get_i32(in);
    m.clock = get32(in);
}
