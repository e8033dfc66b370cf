// The station's side of the host protocol. The link's channel thread queues received chunks
// (on_data); the host thread parses and carries out the messages (process_input), answers
// them and watches the link (check_link); any thread sends reports. Every send composes its
// message and hands it to the link as one step under the send lock, so messages of different
// threads never mix. The listener is never called with the send lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/locker.h"
#include "station/acquisition/imagefiles/signalled_queue.h"
#include "station/host/binding/callback_object.h"
#include "station/host/binding/proxy_comm_controller.h"
#include "station/host/protocol/protocol_state.h"
#include "streams/network_outstream.h"
#include "streams/stipple_outbuf.h"

class acq_bridge;
class comm_base;
class dynamic_buff_proxy;
class network_instream;
struct msg_header;
class stipple_inbuf;
class win_sig;

class protocol_handler : public callback_object
{
  public:
    // link: the binding to send on, borrowed; null means the process-wide binding's facade.
    explicit protocol_handler(comm_base* link = nullptr, protocol_state::clock_fn clock = {});
    virtual ~protocol_handler();
    protocol_handler(const protocol_handler&) = delete;
    protocol_handler& operator=(const protocol_handler&) = delete;

    // Channel thread, under the binding's lock: queues a copy of the chunk while enabled; a
    // length of 0 is the end-of-connection mark. A chunk that cannot be copied is reported on
    // the debugger output and lost.
    void on_data(const char* data, std::int32_t length, std::uint32_t key) override;

    // Only while the host thread does not run; null detaches.
    void set_listener(acq_bridge* listener) { listener_ = listener; }
    void enable() { enabled_ = true; }
    void set_key(std::uint32_t key) { key_ = key; }
    // Host thread, at its end: stops queueing first, then discards every queued chunk and the
    // kept tail; the session state stays.
    void reset();
    // Set while received chunks wait.
    const win_sig& input_signal() const { return queue_.signal(); }
    // Host thread: parses and carries out everything received so far. True when the host's
    // bytes were among it; an end-of-connection mark alone is no sign of a link.
    bool process_input();
    // Host thread, after a quiet wait: ends a lost session, keeps an idle one alive. True
    // while the link is up and a session runs.
    bool check_link();

    // Reports, any thread; dropped while the link is down.
    void report_status(std::int32_t count, std::uint32_t clock);
    void report_served(std::uint32_t request_id, std::int32_t position);
    void report_failed(std::uint32_t request_id, bool second_kind);
    void report_covered(std::uint32_t request_id, std::uint32_t covering_id);

    const protocol_state& state() const { return state_; }

  private:
    using chunk = std::unique_ptr<dynamic_buff_proxy>;
    class body_reader;

    std::vector<chunk> take_input();
    // Parses the kept tail followed by the run, deletes the run and keeps what was not read.
    void parse_input(std::vector<chunk>& run);
    void keep_unread(std::uint64_t unread,
                     const std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& pieces,
                     std::uint64_t new_bytes);
    void dispatch_message(const msg_header& h, network_instream& in, stipple_inbuf& buf);
    void dispatch_logged_out(const msg_header& h, body_reader& body);
    void dispatch_allowed(const msg_header& h, body_reader& body);
    void dispatch_refused(const msg_header& h, body_reader& body);
    void start_acquisition(const msg_header& h, body_reader& body);
    void request_image(body_reader& body);
    void sync_position(body_reader& body);
    void drop_link();

    // Composes the record with the current session (or 0) in its header and sends it.
    template <class Record> void send(Record record, bool with_session = true);
    template <class Write> void send_bytes(std::uint16_t total_length, Write write);

    acq_bridge* listener_ = nullptr; // not owned
    protocol_state state_;
    std::atomic<std::uint32_t> key_{0};
    std::atomic<bool> enabled_{false};
    // The bytes of an incomplete message left by the last parse; host thread only.
    std::vector<std::uint8_t> kept_tail_;
    // Owns what it points to; a null entry is an end-of-connection mark.
    signalled_queue<dynamic_buff_proxy*> queue_;
    network_outstream out_;      // guarded by send_lock_
    stipple_outbuf send_buffer_; // guarded by send_lock_
    Locker send_lock_;
    proxy_comm_controller own_link_;
    comm_base* link_;
};
