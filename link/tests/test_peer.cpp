/*
 * Plays the remote end of a TCP channel for a test. Either listen and accept, or connect, must
 * first set conn_, which sending, reading and waiting for the close then use. Sends and receives
 * are tried at once and wait on a network event only when the socket would block; their negative
 * results are error codes.
 */
#include "link/tests/test_peer.h"

#include "platform/net/net_event.h"
#include "platform/net/wsa_error.h"

namespace peltra_test {

bool test_peer::listen(uint16_t port)
{
    int err = 0;
    listener_ = net::tcp_socket(err);
    if (net::bind(listener_, net::loopback_address(port)) != 0 || net::listen(listener_, 5) != 0)
        return false;
    // Read back from the socket because port 0 lets the system choose; socket addresses hold the
    // port in network byte order.
    port_ = net::net_to_host16(net::local_address(listener_).port);
    return true;
}

void test_peer::close_listener()
{
    listener_.reset();
}

bool test_peer::wait(const net::unique_fd& s, uint32_t interest, std::chrono::milliseconds deadline)
{
    net::net_event ev;
    if (ev.create() != 0 || ev.select(s.get(), interest) != 0)
        return false;
    net::net_event* list[] = {&ev};
    return net::net_event::wait_any(list, static_cast<uint32_t>(deadline.count())) == 0;
}

bool test_peer::accept(std::chrono::milliseconds deadline)
{
    return accept_to(*this, deadline);
}

bool test_peer::accept_to(test_peer& into, std::chrono::milliseconds deadline)
{
    // The listener stays with this object, so one listening peer can hand successive clients to
    // several others.
    if (!wait(listener_, net::fd_accept, deadline))
        return false;
    int err = 0;
    into.conn_ = net::accept(listener_, err);
    return into.conn_.valid();
}

bool test_peer::connect(uint16_t port, std::chrono::milliseconds deadline)
{
    int err = 0;
    conn_ = net::tcp_socket(err);
    int rc = net::connect(conn_, net::loopback_address(port));
    // Would-block means the connect is still under way, so its outcome has to be waited for.
    if (rc == net::wsa_ewouldblock) {
        net::net_event ev;
        net::net_event* list[] = {&ev};
        net::network_events ne;
        if (ev.create() != 0 || ev.select(conn_.get(), net::fd_connect) != 0 ||
            net::net_event::wait_any(list, static_cast<uint32_t>(deadline.count())) != 0 ||
            ev.enumerate(ne) != 0)
            return false;
        // The event also reports a connect that failed, so the result comes from the error slot,
        // indexed by bit number and not by the mask.
        rc = ne.error_code[net::fd_connect_bit];
    }
    if (rc != 0)
        conn_.reset();
    return rc == 0;
}

void test_peer::close_connection()
{
    conn_.reset();
}

bool test_peer::send_all(std::string_view bytes, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!bytes.empty()) {
        long n = net::send(conn_, bytes.data(), bytes.size());
        if (n > 0) {
            // A send may take only part of the data: after 4 of 10 bytes, the view holds the last
            // 6.
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n != -net::wsa_ewouldblock || std::chrono::steady_clock::now() > end ||
            !wait(conn_, net::fd_write | net::fd_close, 1s))
            return n == -net::wsa_ewouldblock && bytes.empty();
    }
    return true;
}

std::string test_peer::read(size_t n, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    std::string got;
    std::string buf(65536, '\0');
    // Each wait below lasts at most a second and its result is ignored, so the loop rechecks the
    // deadline and may overrun it by about that much.
    while (got.size() < n && std::chrono::steady_clock::now() < end) {
        // Asks for no more than is missing, so later bytes stay in the socket for the next read:
        // with n 10 and 7 held, it asks for 3.
        long r = net::recv(conn_, buf.data(), std::min(buf.size(), n - got.size()));
        if (r == 0 || (r < 0 && r != -net::wsa_ewouldblock))
            break;
        if (r > 0)
            got.append(buf.data(), static_cast<size_t>(r));
        else
            wait(conn_, net::fd_read | net::fd_close, 1s);
    }
    return got;
}

bool test_peer::wait_closed(std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
        long r = net::recv(conn_, buf, sizeof(buf));
        // Data still arriving is discarded; a receive of 0 or any error but would-block counts as
        // closed.
        if (r == 0 || (r < 0 && r != -net::wsa_ewouldblock))
            return true;
        if (r < 0)
            wait(conn_, net::fd_read | net::fd_close, 1s);
    }
    return false;
}

uint16_t free_port()
{
    test_peer probe;
    // If the probe cannot listen, port_ keeps its initial 0 and the caller gets 0.
    probe.listen(0);
    return probe.port();
}

} // namespace peltra_test
