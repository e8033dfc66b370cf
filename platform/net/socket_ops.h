// TCP sockets of the link library: the stand-in for the Winsock calls the channels make. Every
// socket is non-blocking and close-on-exec; failures come back as Winsock error codes. Any thread,
// one thread per socket at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/net/unique_fd.h"

namespace net {

inline constexpr uint16_t af_inet = 2;

// An IPv4 socket address laid out as the 16-byte Winsock record: port and address in network
// order.
struct socket_address
{
    uint16_t family = 0;
    uint16_t port = 0;
    uint32_t address = 0;
    uint8_t zero[8] = {};
};
static_assert(sizeof(socket_address) == 16);

// Winsock's one scatter/gather descriptor: a length and the bytes.
struct wsa_buf
{
    uint32_t len = 0;
    const char* buf = nullptr;
};

uint16_t host_to_net16(uint16_t value);
uint16_t net_to_host16(uint16_t value);
// Strict dotted-decimal IPv4 text; the result is in network order.
std::optional<uint32_t> parse_ipv4(std::string_view text);
// 127.0.0.1 with the given host-order port.
socket_address loopback_address(uint16_t port);

// Sets error to 0 or a Winsock code; an invalid descriptor on failure.
unique_fd tcp_socket(int& error);
// 0 when connected, wsa_ewouldblock while the connection is under way, else the error. A
// destination of 0.0.0.0 or port 0 is refused with wsa_eaddrnotavail: the system would reach a
// local listener instead, which is never what a configured peer means.
int connect(const unique_fd& s, const socket_address& to);
// Binds with SO_REUSEADDR, so a server can listen again on its port at once.
int bind(const unique_fd& s, const socket_address& at);
int listen(const unique_fd& s, int backlog);
unique_fd accept(const unique_fd& s, int& error);
// The bytes taken (0 to length), or minus a Winsock code. Never raises SIGPIPE.
long send(const unique_fd& s, const char* data, size_t length);
// The bytes received, 0 when the peer has closed, or minus a Winsock code.
long recv(const unique_fd& s, char* data, size_t length);
// The local address of a bound socket; family 0 on failure.
socket_address local_address(const unique_fd& s);

} // namespace net
