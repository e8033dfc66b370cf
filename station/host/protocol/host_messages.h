// The records of the host messages: each begins with its msg_header, built with the message's
// total length and id, session and reserved word 0, and holds the body fields in wire order.
// Every record the station sends has a write operation (header, then body), every record it
// reads a read operation (body only: the caller has read the header). Plain values.
#pragma once

#include <cstdint>

#include "station/host/protocol/msg_header.h"

// Forward declarations are enough here, since the streams are only passed on by reference.
class in_stream_interface;
class out_stream_interface;

namespace msg_id {
// An id named _reply or _ack is its request's id plus one, as with start_run 0x1B10 and
// start_run_ack 0x1B11.
inline constexpr std::uint16_t not_logged_in = 0x0008;
inline constexpr std::uint16_t login = 0x0010;
inline constexpr std::uint16_t login_reply = 0x0011;
inline constexpr std::uint16_t link_check = 0x0018;
inline constexpr std::uint16_t link_check_reply = 0x0019;
inline constexpr std::uint16_t link_0020 = 0x0020;
inline constexpr std::uint16_t keep_alive = 0x0028;
inline constexpr std::uint16_t keep_alive_reply = 0x0029;
// One id serves both directions: its record has a read and a write, as the status record does.
inline constexpr std::uint16_t position_sync = 0x002A;
inline constexpr std::uint16_t inventory_request = 0x1210;
inline constexpr std::uint16_t inventory = 0x1211;
inline constexpr std::uint16_t msg_1270 = 0x1270;
inline constexpr std::uint16_t ready = 0x1311;
inline constexpr std::uint16_t image_request = 0x1630;
inline constexpr std::uint16_t display_request = 0x1632;
inline constexpr std::uint16_t image_failed = 0x1633;
inline constexpr std::uint16_t image_covered = 0x1635;
inline constexpr std::uint16_t image_served = 0x1645;
inline constexpr std::uint16_t msg_1660 = 0x1660;
inline constexpr std::uint16_t start_acquisition = 0x1910;
inline constexpr std::uint16_t start_acquisition_ack = 0x1911;
inline constexpr std::uint16_t stop_acquisition = 0x1912;
inline constexpr std::uint16_t stop_acquisition_ack = 0x1913;
inline constexpr std::uint16_t simulation_on = 0x1914;
inline constexpr std::uint16_t simulation_on_ack = 0x1915;
inline constexpr std::uint16_t simulation_off = 0x1916;
inline constexpr std::uint16_t simulation_off_ack = 0x1917;
inline constexpr std::uint16_t start_run = 0x1B10;
inline constexpr std::uint16_t start_run_ack = 0x1B11;
inline constexpr std::uint16_t stop_run = 0x1B12;
inline constexpr std::uint16_t stop_run_ack = 0x1B13;
inline constexpr std::uint16_t rejected = 0x2001;
inline constexpr std::uint16_t status = 0x4000;
} // namespace msg_id

// A message without a body: the header alone.
template <std::uint16_t Id> struct bodyless_msg
{
    // With no body, the total length is the header's own size. The id is part of the type, so each
    // alias below is a distinct type.
    msg_header header{msg_header::size, 0, 0, Id};
};

using msg_link_check = bodyless_msg<msg_id::link_check>;
using msg_link_check_reply = bodyless_msg<msg_id::link_check_reply>;
using msg_0020 = bodyless_msg<msg_id::link_0020>;
using msg_keep_alive = bodyless_msg<msg_id::keep_alive>;
using msg_keep_alive_reply = bodyless_msg<msg_id::keep_alive_reply>;
using msg_inventory_request = bodyless_msg<msg_id::inventory_request>;
using msg_1270 = bodyless_msg<msg_id::msg_1270>;
using msg_ready = bodyless_msg<msg_id::ready>;
using msg_stop_acquisition = bodyless_msg<msg_id::stop_acquisition>;
using msg_stop_acquisition_ack = bodyless_msg<msg_id::stop_acquisition_ack>;
using msg_simulation_on = bodyless_msg<msg_id::simulation_on>;
using msg_simulation_on_ack = bodyless_msg<msg_id::simulation_on_ack>;
using msg_simulation_off = bodyless_msg<msg_id::simulation_off>;
using msg_simulation_off_ack = bodyless_msg<msg_id::simulation_off_ack>;
using msg_stop_run = bodyless_msg<msg_id::stop_run>;
using msg_stop_run_ack = bodyless_msg<msg_id::stop_run_ack>;

// Id is deduced from the record, so this one definition serves every alias of bodyless_msg.
template <std::uint16_t Id> void write(out_stream_interface& out, const bodyless_msg<Id>& m)
{
    msg_header::write(out, m.header);
}

struct msg_not_logged_in
{
    // The length counts the header too: 8 bytes plus the 2 of session make 10.
    msg_header header{10, 0, 0, msg_id::not_logged_in};
    // A body field, separate from the session in the header, which starts at 0; setting one does
    // not set the other.
    std::uint16_t session = 0;
};

struct msg_login
{
    msg_header header{10, 0, 0, msg_id::login};
    std::uint16_t session = 0;
};

struct msg_login_reply
{
    // 8 header bytes, four words of 2 and three version numbers of 2 make 22. Resizing words
    // changes the wire length, so this number must change with it.
    msg_header header{22, 0, 0, msg_id::login_reply};
    std::uint16_t words[4] = {};
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
};

struct msg_position_sync
{
    // Wire bytes, 4 for the clock and 1 for the flag. sizeof would not do, as it takes in the
    // header and any padding.
    static constexpr std::uint16_t body_size = 5;
    msg_header header{13, 0, 0, msg_id::position_sync};
    // Holds the host's clock on arrival; map_position puts the station's milliseconds in its
    // place, so the same record can serve as the reply.
    std::uint32_t clock = 0;
    bool flag = false;
};

struct msg_image_request
{
    // Both forms begin with 4 + 4 + 2 + 2 + 2 = 14 bytes, and the long one adds an i32 to reach
    // 18.
    static constexpr std::uint16_t short_body = 14;
    static constexpr std::uint16_t long_body = 18;
    // The default length is that of the long form, 8 + 18.
    msg_header header{26, 0, 0, msg_id::image_request};
    std::uint32_t request_id = 0;
    std::int32_t position = 0;
    std::uint16_t length = 0;
    std::uint16_t flags = 0;
    std::uint16_t ignored = 0;
    // A short-form read does not touch this field, so it stays 0 in a fresh record but keeps an
    // old value in a reused one.
    std::int32_t ignored_long = 0; // long form only
};

struct msg_display_request
{
    static constexpr std::uint16_t body_size = 4;
    msg_header header{12, 0, 0, msg_id::display_request};
    std::uint32_t image_id = 0;
};

struct msg_image_failed
{
    msg_header header{16, 0, 0, msg_id::image_failed};
    std::uint32_t request_id = 0;
    std::uint16_t code_a = 0;
    std::uint16_t code_b = 0;
};

struct msg_image_covered
{
    // 8 + 2 + 4 + 4 = 18. On the wire request_id follows the 2-byte constant directly, although a
    // compiler may align it in memory.
    msg_header header{18, 0, 0, msg_id::image_covered};
    std::uint16_t constant = 6;
    std::uint32_t request_id = 0;
    std::uint32_t covering_id = 0;
};

struct msg_image_served
{
    msg_header header{16, 0, 0, msg_id::image_served};
    std::uint32_t request_id = 0;
    // Signed, unlike the ids, and written through the i32 helper, so negative positions keep their
    // bit pattern.
    std::int32_t position = 0;
};

struct msg_1660
{
    // 4 + 4 + 8 + 8 + 16 = 40, which with the 8-byte header gives the 48 below.
    static constexpr std::uint16_t body_size = 40;
    msg_header header{48, 0, 0, msg_id::msg_1660};
    std::uint32_t value = 0;
    float f = 0;
    double d1 = 0;
    double d2 = 0;
    // Raw characters from the wire: all 16 may be in use with no terminating zero, so code that
    // treats them as a string must limit the length itself.
    char text[16] = {};
};

// The acknowledgement of either start message: a 32-bit 0 after the header.
template <std::uint16_t Id> struct start_ack_msg
{
    // 8 bytes of header and 4 of value, for either id.
    msg_header header{12, 0, 0, Id};
    std::int32_t value = 0;
};

using msg_start_acquisition_ack = start_ack_msg<msg_id::start_acquisition_ack>;
using msg_start_run_ack = start_ack_msg<msg_id::start_run_ack>;

struct msg_rejected
{
    // The two 16-bit fields bring the 8-byte header to 12.
    msg_header header{12, 0, 0, msg_id::rejected};
    std::uint16_t one = 1;
    std::uint16_t rejected_id = 0;
};

struct msg_status
{
    // Two 4-byte fields, in the order count, clock. The record is both read and written, so the
    // two operations must keep the same order.
    static constexpr std::uint16_t body_size = 8;
    msg_header header{16, 0, 0, msg_id::status};
    std::int32_t count = 0;
    std::uint32_t clock = 0;
};

// The overload is chosen by the record's type. A new body field needs its line in the matching
// write or read, and the header length and any body_size raised to match.
void write(out_stream_interface& out, const msg_not_logged_in& m);
void write(out_stream_interface& out, const msg_login_reply& m);
void write(out_stream_interface& out, const msg_position_sync& m);
void write(out_stream_interface& out, const msg_image_failed& m);
void write(out_stream_interface& out, const msg_image_covered& m);
void write(out_stream_interface& out, const msg_image_served& m);
void write(out_stream_interface& out, const msg_rejected& m);
void write(out_stream_interface& out, const msg_status& m);
void write(out_stream_interface& out, const msg_start_acquisition_ack& m);
void write(out_stream_interface& out, const msg_start_run_ack& m);

// The reads leave m.header at its defaults, so its length and id describe the record's type and
// not the message that arrived.
void read(in_stream_interface& in, msg_position_sync& m);
// The 14-byte form; read_long_form adds the trailing i32 of the 18-byte form.
void read(in_stream_interface& in, msg_image_request& m);
// Both forms share one record type, so an overload could not tell them apart; the caller must
// choose by the body's length.
void read_long_form(in_stream_interface& in, msg_image_request& m);
void read(in_stream_interface& in, msg_display_request& m);
void read(in_stream_interface& in, msg_1660& m);
void read(in_stream_interface& in, msg_status& m);
