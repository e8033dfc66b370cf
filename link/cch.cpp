/*
 * Runs a client connection from connect to close on the thread that calls run. The loop turns on
 * connected_: while it is false connect_peer tries the peer, otherwise serve_connection works
 * until the connection ends. After a refusal or a close by the peer, renew_socket must supply a
 * new socket before the next attempt. A stop ends the loop while serving, while connecting or in
 * the pause between rounds.
 */
#include "link/cch.h"

#include <mutex>

#include "platform/net/wsa_error.h"

namespace peltra {

namespace {

constexpr uint32_t retry_pause_ms = 10;

} // namespace

void cch::run()
{
    for (;;) {
        if (connected_) {
            loop_end end = serve_connection();
            if (end == loop_end::stopped)
                return;
            // A lost connection ends the run without trying for a new socket.
            if (end == loop_end::lost || !renew_socket()) {
                std::lock_guard guard(state_lock());
                replace_socket(net::unique_fd());
                connected_ = false;
                return;
            }
        } else {
            connect_result r = connect_peer();
            if (r == connect_result::stopped || r == connect_result::failed)
                return;
            if (r == connect_result::refused && !renew_socket())
                return;
            if (r == connect_result::connected) {
                std::lock_guard guard(state_lock());
                connected_ = true;
            }
        }
        // A result of 0 means stop; otherwise the pause keeps a refusing peer from being tried in
        // a tight loop.
        if (wait_stop(retry_pause_ms) == 0)
            return;
    }
}

bool cch::renew_socket()
{
    int err = 0;
    net::unique_fd fresh = net::tcp_socket(err);
    // Noted before the move, which empties fresh.
    bool made = fresh.valid();
    std::lock_guard guard(state_lock());
    replace_socket(std::move(fresh));
    connected_ = false;
    return made;
}

cch::connect_result cch::connect_peer()
{
    int rc = net::connect(socket(), address());
    if (rc == 0)
        return connect_result::connected;
    if (rc == net::wsa_econnrefused)
        return connect_result::refused;
    // A non-blocking connect reports this while it is still under way.
    if (rc != net::wsa_ewouldblock)
        return connect_result::failed;
    return wait_connection();
}

// The connect goes on in the background; waiting for it together with the stop event lets a
// close end a connect to a peer that never answers.
cch::connect_result cch::wait_connection()
{
    if (socket_event().select(socket().get(), net::fd_connect) != 0)
        return connect_result::failed;
    connect_result result = connect_result::failed;
    for (bool waiting = true; waiting;) {
        uint32_t r = wait(false);
        net::network_events ne;
        if (r == 0) {
            result = connect_result::stopped;
            waiting = false;
        } else if (r != 1 || socket_event().enumerate(ne) != 0) {
            // Ends the wait with result still failed.
            waiting = false;
        } else if (ne.events & net::fd_connect) {
            int code = ne.error_code[net::fd_connect_bit];
            if (code == 0)
                result = connect_result::connected;
            else if (code == net::wsa_econnrefused)
                result = connect_result::refused;
            waiting = false;
        }
    }
    // A connection whose event selection cannot be cleared counts as failed; other results stand.
    if (socket_event().select(socket().get(), 0) != 0 && result == connect_result::connected)
        return connect_result::failed;
    return result;
}

} // namespace peltra
