/*
 * Builds an event on an eventfd whose counter is nonzero while the event is signalled, and lets
 * one socket signal it as well. After create and select, wait_any polls both descriptors of each
 * event and stores what the socket showed in revents_; enumerate turns that into event bits, marks
 * the one-time ones in reported_ and drains the counter. poll_mask leaves out reported conditions,
 * so the next wait does not wake for them. A new select clears both records and arms everything
 * again.
 */
#include "platform/net/net_event.h"

#include <cerrno>
#include <chrono>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

constexpr size_t max_wait_events = 64;
constexpr uint32_t all_events = 0xFFFFFFFF;

int socket_error(int fd)
{
    int err = 0;
    socklen_t len = sizeof(err);
    // Reading SO_ERROR also clears it, so a second call no longer sees the same failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return wsa_error_from_errno(errno);
    return wsa_error_from_errno(err);
}

int bytes_waiting(int fd)
{
    int avail = 0;
    // A failed query counts as no bytes, which lets enumerate go on to report the close.
    if (::ioctl(fd, FIONREAD, &avail) != 0)
        return 0;
    return avail;
}

int poll_timeout(uint32_t timeout_ms, std::chrono::steady_clock::time_point deadline)
{
    if (timeout_ms == wait_infinite)
        return -1;
    // Rounded up so that a wait does not end early: with 7.2 ms left, poll gets 8, while
    // truncation would give 7. A deadline already past gives 0, a poll that does not block.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

int net_event::create()
{
    // A repeated call keeps the existing descriptor and its signal state.
    if (fd_.valid())
        return 0;
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return wsa_error_from_errno(errno);
    fd_.reset(fd);
    raised_ = false;
    return 0;
}

int net_event::close()
{
    if (!fd_.valid())
        return wsa_invalid_handle;
    socket_ = -1;
    interest_ = 0;
    return wsa_error_from_errno(fd_.reset());
}

int net_event::set()
{
    if (!fd_.valid())
        return wsa_invalid_handle;
    uint64_t one = 1;
    // A full counter is still signalled, so EAGAIN is success here.
    if (::write(fd_.get(), &one, sizeof(one)) < 0 && errno != EAGAIN)
        return wsa_error_from_errno(errno);
    raised_ = true;
    return 0;
}

int net_event::reset()
{
    if (!fd_.valid())
        return wsa_invalid_handle;
    // The flag is cleared before the read. A set() that comes after the read raises it again, so
    // the following reset() knows there is a counter to drain.
    if (!raised_.exchange(false))
        return 0;
    uint64_t count = 0;
    // The read takes the whole count, so one reset undoes several sets. EAGAIN means the counter
    // was already 0, which is the state wanted.
    if (::read(fd_.get(), &count, sizeof(count)) < 0 && errno != EAGAIN)
        return wsa_error_from_errno(errno);
    return 0;
}

bool net_event::is_set() const
{
    if (!fd_.valid())
        return false;
    pollfd p{fd_.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int net_event::select(int socket_fd, uint32_t interest)
{
    if (!fd_.valid())
        return wsa_invalid_handle;
    if (interest != 0 && socket_fd < 0)
        return wsa_enotsock;
    socket_ = interest != 0 ? socket_fd : -1;
    interest_ = interest;
    reported_ = 0;
    revents_ = 0;
    return 0;
}

short net_event::poll_mask() const
{
    uint32_t live = interest_ & ~reported_;
    short mask = 0;
    if (live & (fd_read | fd_accept))
        mask |= POLLIN;
    if (live & (fd_write | fd_connect))
        mask |= POLLOUT;
    if (live & fd_close)
        mask |= POLLRDHUP;
    // A mask of 0 makes wait_any leave the socket out altogether. That matters because poll
    // reports POLLERR and POLLHUP even when they are not requested, and a finished socket would
    // wake every wait.
    return mask;
}

int net_event::enumerate(network_events& out)
{
    out = network_events{};
    if (!fd_.valid())
        return wsa_invalid_handle;
    // Without a socket there are no conditions to read, and enumerating is just a reset.
    if (socket_ < 0)
        return reset();
    short revents = revents_;
    revents_ = 0;
    // No wait has left a result, so the socket is polled here without blocking; enumerate
    // therefore also works without a preceding wait_any.
    if (revents == 0) {
        pollfd p{socket_, poll_mask(), 0};
        if (p.events != 0 && ::poll(&p, 1, 0) < 0)
            return wsa_error_from_errno(errno);
        revents = p.events != 0 ? p.revents : 0;
    }
    if (revents & POLLNVAL)
        return wsa_enotsock;
    uint32_t live = interest_ & ~reported_;
    short hangup = POLLRDHUP | POLLHUP | POLLERR;
    // A failed connect also ends the wait, so the error code and not the bit tells success from
    // failure.
    if ((live & fd_connect) && (revents & (POLLOUT | POLLERR | POLLHUP))) {
        out.events |= fd_connect;
        out.error_code[fd_connect_bit] = socket_error(socket_);
        reported_ |= fd_connect;
    }
    if ((live & fd_accept) && (revents & POLLIN))
        out.events |= fd_accept;
    if ((live & (fd_read | fd_close)) && (revents & (POLLIN | hangup))) {
        // Bytes still waiting are reported as a read first; the close follows once they are
        // taken, so a peer's last bytes are never dropped with its connection.
        if ((live & fd_read) && bytes_waiting(socket_) > 0) {
            out.events |= fd_read;
        } else if (live & fd_close) {
            out.events |= fd_close;
            out.error_code[fd_close_bit] = (revents & POLLERR) ? socket_error(socket_) : 0;
            // Nothing can follow a close: the socket leaves the wait until it is selected again.
            reported_ = all_events;
        }
    }
    if ((live & fd_write) && (revents & (POLLOUT | POLLERR | POLLHUP))) {
        out.events |= fd_write;
        reported_ |= fd_write;
    }
    return reset();
}

uint32_t net_event::wait_any(std::span<net_event* const> events, uint32_t timeout_ms)
{
    if (events.empty() || events.size() > max_wait_events)
        return wait_failed;
    // Each event takes at most two slots, its eventfd and its socket, hence twice the limit.
    pollfd fds[2 * max_wait_events];
    size_t owner[2 * max_wait_events];
    bool is_socket[2 * max_wait_events];
    size_t n = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        net_event* ev = events[i];
        if (ev == nullptr || !ev->fd_.valid())
            return wait_failed;
        fds[n] = pollfd{ev->fd_.get(), POLLIN, 0};
        is_socket[n] = false;
        owner[n++] = i;
        short mask = ev->socket_ >= 0 ? ev->poll_mask() : 0;
        if (mask != 0) {
            fds[n] = pollfd{ev->socket_, mask, 0};
            is_socket[n] = true;
            owner[n++] = i;
        }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int ready = ::poll(fds, n, poll_timeout(timeout_ms, deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return wait_failed;
        if (ready == 0)
            return wait_timeout;
        break;
    }
    // Every ready socket keeps its conditions, not just that of the event returned, so the others
    // can still be enumerated afterwards.
    for (size_t k = 0; k < n; ++k) {
        if (is_socket[k] && fds[k].revents != 0)
            events[owner[k]]->revents_ = fds[k].revents;
    }
    // Slots were filled in event order. If event 0 has a socket, slots 0 and 1 belong to it and
    // slot 2 to event 1, so the first ready slot gives the lowest index.
    for (size_t k = 0; k < n; ++k) {
        if (fds[k].revents != 0)
            return static_cast<uint32_t>(owner[k]);
    }
    return wait_failed;
}

} // namespace net
