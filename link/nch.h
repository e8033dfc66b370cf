// The network channel base: key, socket, events, open state, send queue, and the event loop
// that receives into the receive callback and sends what waits. write, stop and is_connected
// come from callers' threads; everything else runs on the channel's own thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "link/tsk.h"
#include "link/writter.h"
#include "platform/net/net_event.h"
#include "platform/net/socket_ops.h"
#include "platform/net/unique_fd.h"

namespace peltra {

// One queued outgoing block: its bytes and how many of them the current connection took.
struct send_buffer
{
    uint32_t length = 0;
    std::unique_ptr<char[]> bytes;
    uint32_t sent = 0;
};

class nch : public tsk, public writter<net::wsa_buf>
{
  public:
    nch();
    ~nch() override;
    nch(const nch&) = delete;
    nch& operator=(const nch&) = delete;

    void stop() override;
    bool open() override;
    void close() override;
    virtual bool is_connected() const = 0;
    // Nothing queued and connected: a block may go straight to the socket. Called with the
    // queue lock held.
    virtual bool can_send() const;
    // False while not open. Sends at once when nothing waits and the channel is connected;
    // otherwise, or for what the socket did not take, copies into the queue.
    bool write(net::wsa_buf block) override;

    uint32_t key() const { return key_; }

  protected:
    enum class loop_end
    {
        stopped,
        peer_closed,
        lost,
    };

    // Receives and sends on the current socket until a stop, the peer's close (after its last
    // bytes and one 0-length callback) or a failure.
    loop_end serve_connection();
    // Under the state lock: the socket becomes replacement (or none). A block half sent on the
    // old connection is dropped, since its rest would start the next one mid-message.
    void replace_socket(net::unique_fd replacement);
    // 0 when the stop event is set within timeout_ms.
    uint32_t wait_stop(uint32_t timeout_ms);
    // Which events the loop waits on: stop, socket, and send-pending unless sends are blocked.
    uint32_t wait(bool with_send_pending);

    std::recursive_mutex& state_lock() { return state_lock_; }
    const net::unique_fd& socket() const { return socket_; }
    net::net_event& socket_event() { return socket_event_; }
    net::net_event& stop_event() { return stop_event_; }
    const net::socket_address& address() const { return address_; }

  private:
    void release();
    // False when the socket did not take all it was offered: the loop then waits for it to
    // become writable before offering more.
    bool send_pending();
    void receive_data();
    void drain_and_mark_close();
    void queue_block(const char* data, uint32_t length, uint32_t sent);
    void note_event_result(int code);

    uint32_t key_;
    std::deque<send_buffer> queue_; // guarded by queue_lock_
    std::recursive_mutex state_lock_;
    std::mutex queue_lock_;
    // Replaced only on the channel's thread, under the state lock.
    net::unique_fd socket_;
    net::net_event socket_event_;
    net::net_event send_event_;
    net::net_event stop_event_;
    bool open_ = false;           // guarded by state_lock_
    bool stop_requested_ = false; // guarded by state_lock_
    net::socket_address address_;
};

} // namespace peltra
