// A manual-reset event that a socket's network conditions can also signal: the stand-in for a
// Winsock event object with its event selection. set, reset and is_set may be called from any
// thread; select, enumerate and waits on a socket association belong to the one thread that
// owns the socket.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "platform/net/unique_fd.h"
#include "platform/net/wsa_error.h"

namespace net {

// What one enumeration found: the event bits and, per bit position, its Winsock error code.
struct network_events
{
    uint32_t events = 0;
    int error_code[fd_max_events] = {};
};

class net_event
{
  public:
    net_event() = default;
    net_event(const net_event&) = delete;
    net_event& operator=(const net_event&) = delete;

    // Created non-signalled. Results here are 0 or a Winsock error code.
    int create();
    // Closing an event that was never created fails with wsa_invalid_handle.
    int close();
    bool valid() const { return fd_.valid(); }

    int set();
    int reset();
    bool is_set() const;

    // Associates socket_fd with the event for the interest bits (fd_read, ...); an interest of 0
    // removes the association. Conditions already reported count again after a new selection.
    int select(int socket_fd, uint32_t interest);
    // Reads and clears the conditions of the associated socket and resets the event. A close is
    // reported only once the socket holds no more unread bytes; close, connect and write are
    // reported once per selection, so a loop that waits again does not wake for them again.
    int enumerate(network_events& out);

    // The index of the lowest ready event, wait_timeout, or wait_failed. At most 64 events.
    static uint32_t wait_any(std::span<net_event* const> events, uint32_t timeout_ms);

  private:
    short poll_mask() const;

    unique_fd fd_;
    // True once set() has written the counter; reset() drains it only then, which spares a
    // system call on every enumeration of a socket event that nobody sets by hand.
    std::atomic<bool> raised_{false};
    int socket_ = -1;
    uint32_t interest_ = 0;
    uint32_t reported_ = 0;
    // Socket conditions the latest wait saw, consumed by the next enumeration.
    short revents_ = 0;
};

} // namespace net
