/*
 * Moves bytes between one TCP socket and the receive callback on the channel's thread, while other
 * threads hand in blocks. write sends directly or queues the block and sets the send event;
 * serve_connection wakes on that event, lets send_pending offer the front block, and passes
 * received bytes to deliver. The state lock covers opening, closing and replacing the socket, the
 * queue lock covers the blocks. Code that needs both takes the state lock first.
 */
#include "link/nch.h"

#include <cstring>
#include <span>

#include "link/link_config.h"
#include "link/link_globals.h"
#include "platform/net/wsa_error.h"

namespace peltra {

namespace {

constexpr size_t receive_size = 4096;
constexpr uint32_t read_close = net::fd_read | net::fd_close;

} // namespace

nch::nch() : key_(next_channel_key()) {}

nch::~nch() = default;

void nch::note_event_result(int code)
{
    // Successes are not recorded, so they do not erase an earlier error.
    if (code != 0)
        set_last_error(static_cast<uint32_t>(code));
}

bool nch::can_send() const
{
    // The queue must be empty, or a new block would overtake those already waiting.
    return queue_.empty() && is_connected();
}

void nch::stop()
{
    std::lock_guard guard(state_lock_);
    // Remembered, so a stop that comes before the thread opened the channel is not lost.
    stop_requested_ = true;
    if (open_)
        note_event_result(stop_event_.set());
}

bool nch::open()
{
    std::lock_guard guard(state_lock_);
    if (open_)
        return true;
    // Nothing in this class clears the flag, so a stopped channel cannot be opened again.
    if (stop_requested_)
        return false;
    net::socket_address configured;
    if (!read_link_config(configured))
        return false;
    int err = 0;
    net::unique_fd s = net::tcp_socket(err);
    if (!s.valid())
        return false;
    for (net::net_event* ev : {&socket_event_, &send_event_, &stop_event_}) {
        int code = ev->create();
        if (code != 0) {
            note_event_result(code);
            // Closes the events created so far; the new socket is still held by s, which closes it
            // on return.
            release();
            return false;
        }
    }
    socket_ = std::move(s);
    address_ = configured;
    address_.family = net::af_inet;
    open_ = true;
    return true;
}

void nch::close()
{
    std::lock_guard guard(state_lock_);
    if (!open_)
        return;
    release();
    open_ = false;
}

void nch::release()
{
    for (net::net_event* ev : {&socket_event_, &send_event_, &stop_event_}) {
        if (ev->valid())
            note_event_result(ev->close());
    }
    socket_.reset();
    std::lock_guard guard(queue_lock_);
    queue_.clear();
}

void nch::queue_block(const char* data, uint32_t length, uint32_t sent)
{
    send_buffer b;
    b.length = length;
    b.bytes = std::make_unique<char[]>(length);
    if (length != 0)
        std::memcpy(b.bytes.get(), data, length);
    b.sent = sent;
    queue_.push_back(std::move(b));
    // Set under the queue lock, which send_pending also holds when it resets the event, so a reset
    // cannot hide a block queued at the same moment.
    note_event_result(send_event_.set());
}

bool nch::write(net::wsa_buf block)
{
    std::lock_guard state(state_lock_);
    if (!open_)
        return false;
    std::lock_guard queue(queue_lock_);
    uint32_t taken = 0;
    if (can_send()) {
        long n = net::send(socket_, block.buf, block.len);
        // If the socket takes 600 of 1000 bytes, the block is queued with sent at 600 and
        // send_pending later offers the other 400.
        if (n == static_cast<long>(block.len))
            return true;
        // A full socket buffer takes part or nothing; the rest waits for the loop, which sends
        // it when the socket can take more. A failed send keeps the whole block for later.
        taken = n > 0 ? static_cast<uint32_t>(n) : 0;
    }
    queue_block(block.buf, block.len, taken);
    return true;
}

bool nch::send_pending()
{
    // Offers one block per call, so the loop can look at the stop and socket events between
    // blocks.
    std::lock_guard guard(queue_lock_);
    bool took_all = true;
    if (!queue_.empty()) {
        send_buffer& front = queue_.front();
        uint32_t rest = front.length - front.sent;
        long n = net::send(socket_, front.bytes.get() + front.sent, rest);
        if (n > 0)
            front.sent += static_cast<uint32_t>(n);
        // A failed send returns a negative count and so also reads as not taken: the block stays
        // in front and the loop waits for writability.
        took_all = n == static_cast<long>(rest);
        if (took_all)
            queue_.pop_front();
    }
    if (queue_.empty())
        note_event_result(send_event_.reset());
    return took_all;
}

void nch::receive_data()
{
    char buf[receive_size];
    std::memset(buf, 0, sizeof(buf));
    long n = net::recv(socket_, buf, sizeof(buf));
    if (n < 0)
        return;
    deliver(buf, static_cast<int>(n), key_);
}

void nch::drain_and_mark_close()
{
    char buf[receive_size];
    // Bytes can still be buffered when the close is reported. With 5000 left, the callback may get
    // 4096, then 904, then the final 0.
    for (;;) {
        std::memset(buf, 0, sizeof(buf));
        long n = net::recv(socket_, buf, sizeof(buf));
        if (n <= 0)
            break;
        deliver(buf, static_cast<int>(n), key_);
    }
    std::memset(buf, 0, sizeof(buf));
    deliver(buf, 0, key_);
}

uint32_t nch::wait(bool with_send_pending)
{
    // The order sets the result: 0 stop, 1 socket, 2 send. The send event must stay last, because
    // the shorter span leaves it out.
    net::net_event* events[] = {&stop_event_, &socket_event_, &send_event_};
    return net::net_event::wait_any(std::span(events, with_send_pending ? 3 : 2),
                                    net::wait_infinite);
}

uint32_t nch::wait_stop(uint32_t timeout_ms)
{
    net::net_event* events[] = {&stop_event_};
    return net::net_event::wait_any(events, timeout_ms);
}

nch::loop_end nch::serve_connection()
{
    if (!socket_.valid() || socket_event_.select(socket_.get(), read_close) != 0)
        return loop_end::lost;
    // While set, the send event is left out of the wait. It stays signalled as long as blocks are
    // queued and would otherwise wake the loop again and again without progress.
    bool blocked = false;
    loop_end end = loop_end::lost;
    for (bool going = true; going;) {
        uint32_t r = wait(!blocked);
        if (r == 0) {
            end = loop_end::stopped;
            going = false;
        } else if (r == 1) {
            net::network_events ne;
            if (socket_event_.enumerate(ne) != 0) {
                // Tested before the read flag, since draining also collects the bytes that flag
                // would announce.
                going = false;
            } else if (ne.events & net::fd_close) {
                drain_and_mark_close();
                end = loop_end::peer_closed;
                going = false;
            } else {
                if (ne.events & net::fd_read)
                    receive_data();
                if ((ne.events & net::fd_write) && blocked) {
                    blocked = false;
                    going = socket_event_.select(socket_.get(), read_close) == 0;
                }
            }
        } else if (r == 2) {
            if (!send_pending()) {
                blocked = true;
                going = socket_event_.select(socket_.get(), read_close | net::fd_write) == 0;
            }
        } else {
            going = false;
        }
    }
    socket_event_.select(socket_.get(), 0);
    return end;
}

void nch::replace_socket(net::unique_fd replacement)
{
    // The lock is recursive because sch already holds it here, to change the socket and its own
    // state in one step.
    std::lock_guard state(state_lock_);
    socket_ = std::move(replacement);
    std::lock_guard queue(queue_lock_);
    // send_pending offers only the front block, so a sent count is looked for there; whole blocks
    // stay queued for the new connection.
    if (!queue_.empty() && queue_.front().sent != 0)
        queue_.pop_front();
    if (queue_.empty())
        note_event_result(send_event_.reset());
}

} // namespace peltra
