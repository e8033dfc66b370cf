#include "station/host/protocol/protocol_handler.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <list>
#include <new>

#include "station/acquisition/requests/image_request.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/core/log/debug_print.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/hw_inventory_wrapper_v1.h"
#include "streams/network_instream.h"
#include "streams/stipple_buffer_state.h"
#include "streams/stipple_inbuf.h"
#include "streams/stream_error.h"

namespace {

// A start message's name: at most 259 bytes of body count, in whole code units, and the name
// keeps a zero unit after them.
constexpr std::uint32_t name_units = 260;
constexpr std::uint32_t name_bytes_taken = 259;

const char16_t default_name[] = u"default";

// A kept tail holds at most one message as long as the longest (65,535 bytes) but for the
// rare parse that stopped early; a larger buffer is let go once the tail is used up.
constexpr std::size_t kept_capacity = 64 * 1024;

// The declared payload; a total length below the header's counts as none.
std::uint32_t payload_of(const msg_header& h)
{
    return h.total_length > msg_header::size ? h.total_length - msg_header::size : 0;
}

} // namespace

// The body of the message being handled: every read is bounded by the declared length, and
// finish() passes over what was not read, so the next message starts where this one's length
// says, whatever its id made us read.
class protocol_handler::body_reader
{
  public:
    body_reader(network_instream& in, stipple_inbuf& buf, std::uint32_t length)
        : in_(in), buf_(buf), length_(length), start_remainder_(buf.remainder())
    {
    }
    std::uint32_t length() const { return length_; }
    bool holds(std::uint32_t n) const { return length_ >= n; }
    network_instream& in() { return in_; }
    void finish()
    {
        const std::uint32_t read = std::uint32_t(start_remainder_ - buf_.remainder());
        if (length_ > read)
            in_.skip(length_ - read);
    }

  private:
    network_instream& in_;
    stipple_inbuf& buf_;
    std::uint32_t length_;
    unsigned long start_remainder_;
};

protocol_handler::protocol_handler(comm_base* link, protocol_state::clock_fn clock)
    : state_(std::move(clock)), link_(link ? link : &own_link_)
{
}

protocol_handler::~protocol_handler()
{
    enabled_ = false;
    take_input();
}

void protocol_handler::on_data(const char* data, std::int32_t length, std::uint32_t key)
{
    if (!enabled_ || data == nullptr || length < 0)
        return;
    state_.restart_stopwatch();
    // The end-of-connection mark is queued as a null chunk, so that it comes from the
    // library's length 0 alone: a chunk whose copy failed is empty too, and must not end the
    // session. Such a chunk is lost data, a gap like any other in the stream.
    if (length == 0) {
        queue_.push(nullptr);
        return;
    }
    try {
        auto copy = std::make_unique<dynamic_buff_proxy>(data, std::uint32_t(length), key);
        if (copy->size() == std::uint32_t(length)) {
            queue_.push(copy.get());
            copy.release();
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    debug_print("protocol: %d received bytes could not be copied and are lost\n", int(length));
}

void protocol_handler::reset()
{
    enabled_ = false;
    take_input();
    kept_tail_.clear();
    key_ = 0;
}

std::vector<protocol_handler::chunk> protocol_handler::take_input()
{
    std::list<dynamic_buff_proxy*> taken;
    queue_.take_all(taken);
    std::vector<chunk> run;
    run.reserve(taken.size());
    for (dynamic_buff_proxy* p : taken)
        run.emplace_back(p);
    return run;
}

bool protocol_handler::process_input()
{
    std::vector<chunk> taken = take_input();
    // An end-of-connection mark ends the gone connection's stream: its complete messages are
    // handled as any others (the replies go out on the connection that is up), and only the
    // incomplete message left at the mark is dropped, so no half message is glued to the new
    // connection's bytes. The session is not the connection's: the link reconnects within
    // milliseconds and the host carries on in it, and only a link check that finds the link
    // down ends it.
    bool received = false;
    auto from = taken.begin();
    while (from != taken.end()) {
        const auto mark = std::find_if(from, taken.end(), [](const chunk& c) { return !c; });
        std::vector<chunk> run(std::make_move_iterator(from), std::make_move_iterator(mark));
        received = received || !run.empty();
        parse_input(run);
        if (mark == taken.end())
            break;
        kept_tail_.clear();
        from = std::next(mark);
    }
    return received;
}

// The kept tail is always the start of one message (whatever came before it was complete and
// handled), so the parse resumes at its header and the new chunks are read where they lie.
// Each received byte is copied into the tail at most once, when it is left over, and a tail
// that only grows keeps its bytes in place: a message that dribbles in a byte at a time
// costs the same per byte as one that arrives whole.
void protocol_handler::parse_input(std::vector<chunk>& run)
{
    std::vector<std::pair<const std::uint8_t*, std::uint32_t>> pieces;
    pieces.reserve(run.size());
    std::uint64_t new_bytes = 0;
    for (const chunk& c : run) {
        const std::uint32_t n = c->size();
        if (n > 0) {
            pieces.emplace_back(c->data(), n);
            new_bytes += n;
        }
    }
    stipple_inbuf buf;
    buf.clear();
    buf.add(kept_tail_.data(), kept_tail_.size());
    for (const auto& [data, n] : pieces)
        buf.add(data, n);
    network_instream in(buf);
    stipple_buffer_state snapshot = buf;
    try {
        while (buf.remainder() >= msg_header::size) {
            msg_header h;
            msg_header::read(in, h);
            // Nothing of a message happens before all its bytes are here.
            if (buf.remainder() < payload_of(h)) {
                buf = snapshot;
                break;
            }
            dispatch_message(h, in, buf);
            snapshot = buf;
        }
    } catch (stream_error code) {
        // An incomplete message waits, from its first byte, for the rest of its bytes.
        if (code == err_buffer_exhausted)
            buf = snapshot;
    } catch (...) {
        // Anything else stops the parse where it arose; the rest waits for the next receive.
    }
    try {
        keep_unread(buf.remainder(), pieces, new_bytes);
    } catch (const std::bad_alloc&) {
        debug_print("protocol: %lu unread bytes could not be kept and are lost\n", buf.remainder());
        kept_tail_.clear();
    }
    run.clear();
}

void protocol_handler::keep_unread(
    std::uint64_t unread, const std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& pieces,
    std::uint64_t new_bytes)
{
    if (unread > new_bytes) {
        // Part of the old tail is still unread: it stays in place and the new bytes follow it.
        kept_tail_.erase(kept_tail_.begin(),
                         kept_tail_.end() - static_cast<std::ptrdiff_t>(unread - new_bytes));
        for (const auto& [data, n] : pieces)
            kept_tail_.insert(kept_tail_.end(), data, data + n);
    } else {
        kept_tail_.clear();
        std::uint64_t skip = new_bytes - unread;
        for (const auto& [data, n] : pieces) {
            if (skip >= n) {
                skip -= n;
                continue;
            }
            kept_tail_.insert(kept_tail_.end(), data + skip, data + n);
            skip = 0;
        }
    }
    // The tail normally starts with the header of the message it waits for: room for all of it
    // now saves growing the buffer again and again while the message comes in.
    if (kept_tail_.size() >= 2)
        kept_tail_.reserve(std::size_t(kept_tail_[0]) << 8 | kept_tail_[1]);
    else if (kept_tail_.empty() && kept_tail_.capacity() > kept_capacity)
        std::vector<std::uint8_t>().swap(kept_tail_);
}

void protocol_handler::dispatch_message(const msg_header& h, network_instream& in,
                                        stipple_inbuf& buf)
{
    body_reader body(in, buf, payload_of(h));
    if (state_.state() == protocol_state::logged_out)
        dispatch_logged_out(h, body);
    else if (protocol_state::is_link_message(h.id)) {
        body.finish();
        if (h.id == msg_id::link_check)
            send(msg_link_check_reply{});
        else if (h.id == msg_id::keep_alive)
            send(msg_keep_alive_reply{});
    } else if (state_.is_allowed(h.id))
        dispatch_allowed(h, body);
    else
        dispatch_refused(h, body);
}

void protocol_handler::dispatch_logged_out(const msg_header& h, body_reader& body)
{
    if (h.id != msg_id::login) {
        body.finish();
        msg_not_logged_in m;
        m.session = state_.session();
        send(m, false);
        return;
    }
    if (h.total_length != 10) {
        body.finish();
        return;
    }
    unsigned short session = 0;
    body.in() >> session;
    state_.set_session(session);
    msg_login_reply reply;
    reply.words[0] = 1;
    reply.words[1] = 2;
    reply.words[2] = 9;
    reply.words[3] = 9;
    reply.major = protocol_state::version_major();
    reply.minor = protocol_state::version_minor();
    reply.build = protocol_state::version_build();
    send(reply);
    state_.set_state(protocol_state::logged_in);
}

void protocol_handler::dispatch_allowed(const msg_header& h, body_reader& body)
{
    switch (h.id) {
    case msg_id::start_acquisition:
    case msg_id::start_run:
        start_acquisition(h, body);
        return;
    case msg_id::image_request:
        request_image(body);
        return;
    case msg_id::position_sync:
        sync_position(body);
        return;
    case msg_id::display_request: {
        if (!body.holds(msg_display_request::body_size)) {
            body.finish();
            return;
        }
        msg_display_request m;
        read(body.in(), m);
        body.finish();
        if (listener_)
            listener_->request_display(m.image_id);
        return;
    }
    case msg_id::msg_1660: {
        msg_1660 m;
        if (body.holds(msg_1660::body_size))
            read(body.in(), m);
        body.finish();
        return;
    }
    case msg_id::status: {
        if (!body.holds(msg_status::body_size)) {
            body.finish();
            return;
        }
        msg_status m;
        read(body.in(), m);
        body.finish();
        if (listener_)
            listener_->report_status(m.count, m.clock);
        return;
    }
    default:
        break;
    }
    body.finish();
    switch (h.id) {
    case msg_id::inventory_request: {
        hw_inventory_wrapper_v1 inv;
        inv.set_reserved(0);
        inv.set_session(state_.session());
        send_bytes(inv.total_length(), [&](out_stream_interface& out) { inv.write(out); });
        return;
    }
    case msg_id::ready:
        state_.set_state(protocol_state::ready);
        return;
    case msg_id::stop_acquisition:
    case msg_id::stop_run:
        if (listener_)
            listener_->stop_acquisition();
        state_.set_state(protocol_state::ready);
        if (h.id == msg_id::stop_acquisition)
            send(msg_stop_acquisition_ack{});
        else
            send(msg_stop_run_ack{});
        return;
    case msg_id::simulation_on:
        if (listener_)
            listener_->simulation_on();
        state_.set_state(protocol_state::simulating);
        send(msg_simulation_on_ack{});
        return;
    case msg_id::simulation_off:
        if (listener_)
            listener_->simulation_off();
        state_.set_state(protocol_state::acquiring);
        send(msg_simulation_off_ack{});
        return;
    default:
        return;
    }
}

void protocol_handler::dispatch_refused(const msg_header& h, body_reader& body)
{
    if (h.id == msg_id::image_request || h.id == msg_id::display_request) {
        const bool image = h.id == msg_id::image_request;
        // Too short to name the request: nothing to answer.
        if (!body.holds(image ? msg_image_request::short_body : msg_display_request::body_size)) {
            body.finish();
            return;
        }
        msg_image_failed failed;
        if (image) {
            msg_image_request m;
            read(body.in(), m);
            failed.request_id = m.request_id;
        } else {
            msg_display_request m;
            read(body.in(), m);
            failed.request_id = m.image_id;
        }
        body.finish();
        failed.code_a = 1;
        failed.code_b = 2;
        send(failed);
        return;
    }
    body.finish();
    msg_rejected rejected;
    rejected.rejected_id = h.id;
    send(rejected, false);
}

void protocol_handler::start_acquisition(const msg_header& h, body_reader& body)
{
    std::vector<char16_t> name(name_units, u'\0');
    if (h.total_length < msg_header::size) {
        std::copy(std::begin(default_name), std::end(default_name), name.begin());
    } else {
        const std::uint32_t units = std::min(body.length(), name_bytes_taken) / 2;
        for (std::uint32_t i = 0; i < units; ++i) {
            unsigned short unit = 0;
            body.in() >> unit;
            name[i] = char16_t(unit);
        }
    }
    body.finish();
    const bool run = h.id == msg_id::start_run;
    if (listener_)
        listener_->start_acquisition(name.data(), run);
    state_.set_state(run ? protocol_state::running : protocol_state::acquiring);
    if (run)
        send(msg_start_run_ack{});
    else
        send(msg_start_acquisition_ack{});
}

void protocol_handler::request_image(body_reader& body)
{
    const bool long_form = body.length() == msg_image_request::long_body;
    if (!long_form && body.length() != msg_image_request::short_body) {
        body.finish();
        return;
    }
    msg_image_request m;
    if (long_form)
        read_long_form(body.in(), m);
    else
        read(body.in(), m);
    body.finish();
    image_request request;
    request.side = (m.flags & 1) ? 0 : 1;
    request.position = m.position;
    request.length = m.length;
    request.id = m.request_id;
    if (long_form)
        request.second_position = std::uint32_t(m.position);
    if (listener_)
        listener_->request_image(&request, std::uint32_t(m.position), true);
}

void protocol_handler::sync_position(body_reader& body)
{
    if (!body.holds(msg_position_sync::body_size)) {
        body.finish();
        return;
    }
    msg_position_sync m;
    read(body.in(), m);
    body.finish();
    if (!listener_)
        return;
    const bool accepted = listener_->map_position(&m);
    msg_position_sync reply;
    reply.clock = m.clock;
    reply.flag = !accepted;
    send(reply);
}

bool protocol_handler::check_link()
{
    if (!link_->is_connected()) {
        drop_link();
        return false;
    }
    if (state_.idle_timed_out()) {
        send(msg_keep_alive{});
        return true;
    }
    return state_.state() != protocol_state::logged_out;
}

void protocol_handler::drop_link()
{
    kept_tail_.clear();
    if (state_.state() == protocol_state::logged_out)
        return;
    state_.set_state(protocol_state::logged_out);
    state_.set_session(0);
    if (listener_)
        listener_->host_reset();
}

void protocol_handler::report_status(std::int32_t count, std::uint32_t clock)
{
    msg_status m;
    m.count = count;
    m.clock = clock;
    send(m);
}

void protocol_handler::report_served(std::uint32_t request_id, std::int32_t position)
{
    msg_image_served m;
    m.request_id = request_id;
    m.position = position;
    send(m);
}

void protocol_handler::report_failed(std::uint32_t request_id, bool second_kind)
{
    msg_image_failed m;
    m.request_id = request_id;
    m.code_a = second_kind ? 2 : 1;
    m.code_b = second_kind ? 3 : 4;
    send(m);
}

void protocol_handler::report_covered(std::uint32_t request_id, std::uint32_t covering_id)
{
    msg_image_covered m;
    m.request_id = request_id;
    m.covering_id = covering_id;
    send(m);
}

template <class Record> void protocol_handler::send(Record record, bool with_session)
{
    record.header.reserved = 0;
    record.header.session = with_session ? state_.session() : 0;
    send_bytes(record.header.total_length, [&](out_stream_interface& out) { write(out, record); });
}

template <class Write>
void protocol_handler::send_bytes(std::uint16_t total_length, Write write_record)
{
    auto_locker lock(&send_lock_);
    try {
        std::vector<unsigned char> buffer(total_length, 0);
        send_buffer_.clear();
        send_buffer_.add(buffer.data(), buffer.size());
        out_.set_stream(send_buffer_);
        write_record(out_);
        // A message for a link that is down is dropped; the host thread's link check ends
        // the session.
        // The traffic is marked before the bytes leave, so that nothing the peer does after
        // receiving them can come before the mark.
        if (link_->is_connected()) {
            state_.restart_stopwatch();
            link_->send(buffer.data(), total_length, key_.load());
        }
        send_buffer_.clear();
    } catch (...) {
        // Senders are worker threads and the host thread: a failed compose loses the one
        // message and nothing else.
        send_buffer_.clear();
    }
}
