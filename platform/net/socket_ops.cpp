/*
 * Wraps the IPv4 TCP calls so that their failures come back as Winsock codes, translated from
 * errno directly after the failing call. Calls taking a unique_fd check it first and do not pass
 * an invalid one to the system. Addresses and ports stay in network order inside socket_address,
 * and only the helpers that take host-order values convert them.
 */
#include "platform/net/socket_ops.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net/wsa_error.h"

namespace net {

namespace {

sockaddr_in to_sockaddr(const socket_address& a)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Already in network order; another htons here would swap the bytes back on a little-endian
    // machine.
    sa.sin_port = a.port;
    sa.sin_addr.s_addr = a.address;
    return sa;
}

int last_wsa_error()
{
    return wsa_error_from_errno(errno);
}

} // namespace

uint16_t host_to_net16(uint16_t value)
{
    return htons(value);
}

uint16_t net_to_host16(uint16_t value)
{
    return ntohs(value);
}

std::optional<uint32_t> parse_ipv4(std::string_view text)
{
    // inet_pton needs a terminated string, which a string_view does not promise.
    std::string s(text);
    in_addr a{};
    if (::inet_pton(AF_INET, s.c_str(), &a) != 1)
        return std::nullopt;
    return a.s_addr;
}

socket_address loopback_address(uint16_t port)
{
    socket_address a;
    a.family = af_inet;
    a.port = htons(port);
    a.address = htonl(INADDR_LOOPBACK);
    return a;
}

unique_fd tcp_socket(int& error)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    // errno is read before anything else can change it; on failure the negative fd makes the
    // returned descriptor invalid.
    error = fd < 0 ? last_wsa_error() : 0;
    return unique_fd(fd);
}

int connect(const unique_fd& s, const socket_address& to)
{
    if (!s.valid())
        return wsa_enotsock;
    if (to.address == 0 || to.port == 0)
        return wsa_eaddrnotavail;
    sockaddr_in sa = to_sockaddr(to);
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0)
        return 0;
    // An interrupted non-blocking connect goes on in the background like EINPROGRESS.
    if (errno == EINTR)
        return wsa_ewouldblock;
    return last_wsa_error();
}

int bind(const unique_fd& s, const socket_address& at)
{
    if (!s.valid())
        return wsa_enotsock;
    int on = 1;
    if (::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
        return last_wsa_error();
    sockaddr_in sa = to_sockaddr(at);
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0)
        return last_wsa_error();
    return 0;
}

int listen(const unique_fd& s, int backlog)
{
    if (!s.valid())
        return wsa_enotsock;
    return ::listen(s.get(), backlog) == 0 ? 0 : last_wsa_error();
}

unique_fd accept(const unique_fd& s, int& error)
{
    if (!s.valid()) {
        error = wsa_enotsock;
        return unique_fd();
    }
    int fd;
    do {
        // Linux does not pass the listener's non-blocking mode on to accepted sockets, so both
        // flags are asked for again.
        fd = ::accept4(s.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? last_wsa_error() : 0;
    return unique_fd(fd);
}

long send(const unique_fd& s, const char* data, size_t length)
{
    if (!s.valid())
        return -wsa_enotsock;
    ssize_t n;
    do {
        // The call may take fewer than length bytes, and the caller must send the rest. A full
        // buffer is no special case here: it comes back as -wsa_ewouldblock.
        n = ::send(s.get(), data, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -last_wsa_error() : static_cast<long>(n);
}

long recv(const unique_fd& s, char* data, size_t length)
{
    if (!s.valid())
        return -wsa_enotsock;
    ssize_t n;
    do {
        // Only an interruption is retried; an empty socket returns at once with a negative code,
        // so that 0 is left to mean the peer's close.
        n = ::recv(s.get(), data, length, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -last_wsa_error() : static_cast<long>(n);
}

socket_address local_address(const unique_fd& s)
{
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    socket_address a;
    // After a bind to port 0 this is how the port the system chose is learnt. On failure the
    // default record goes back, with family 0.
    if (!s.valid() || ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return a;
    a.family = af_inet;
    a.port = sa.sin_port;
    a.address = sa.sin_addr.s_addr;
    return a;
}

} // namespace net
