// The Winsock error values and event constants that the link channels test, and the mapping of
// POSIX errno values onto them. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace net {

// Network event bits, as Winsock numbers them.
inline constexpr uint32_t fd_read = 1;
inline constexpr uint32_t fd_write = 2;
inline constexpr uint32_t fd_accept = 8;
inline constexpr uint32_t fd_connect = 16;
inline constexpr uint32_t fd_close = 32;
// Bit positions of those events in network_events::error_code.
inline constexpr int fd_read_bit = 0;
inline constexpr int fd_write_bit = 1;
inline constexpr int fd_accept_bit = 3;
inline constexpr int fd_connect_bit = 4;
inline constexpr int fd_close_bit = 5;
inline constexpr int fd_max_events = 10;

inline constexpr int wsa_invalid_handle = 6;
inline constexpr int wsa_not_enough_memory = 8;
inline constexpr int wsa_einval = 10022;
inline constexpr int wsa_emfile = 10024;
inline constexpr int wsa_ewouldblock = 10035;
inline constexpr int wsa_enotsock = 10038;
inline constexpr int wsa_eaddrinuse = 10048;
inline constexpr int wsa_eaddrnotavail = 10049;
inline constexpr int wsa_enetdown = 10050;
inline constexpr int wsa_enetunreach = 10051;
inline constexpr int wsa_econnaborted = 10053;
inline constexpr int wsa_econnreset = 10054;
inline constexpr int wsa_enobufs = 10055;
inline constexpr int wsa_enotconn = 10057;
inline constexpr int wsa_eshutdown = 10058;
inline constexpr int wsa_etimedout = 10060;
inline constexpr int wsa_econnrefused = 10061;
inline constexpr int wsa_ehostunreach = 10065;

// Results of a wait, as Winsock gives them.
inline constexpr uint32_t wait_timeout = 258;
inline constexpr uint32_t wait_failed = 0xFFFFFFFF;
inline constexpr uint32_t wait_infinite = 0xFFFFFFFF;

// err is a positive errno; 0 stays 0.
int wsa_error_from_errno(int err);

} // namespace net
