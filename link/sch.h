// A server channel: binds to the configured address, listens, serves one client at a time with
// the channel's event loop and listens again when the client goes. Server channels of a
// process accept one after the other.
#pragma once

#include <atomic>
#include <cstdint>

#include "link/nch.h"

namespace peltra {

class sch : public nch
{
  public:
    enum server_state : int32_t
    {
        bind_and_listen = 0,
        waiting_for_client = 1,
        accepted = 2,
        serving = 3,
        ended = 4,
    };

    sch() = default;

    // Also ends a wait for the accept lock.
    void stop() override;
    void run() override;
    // Read without a lock from callers' threads: true exactly while a client is served.
    bool is_connected() const override { return state_ == serving; }
    int32_t state() const { return state_; }

  private:
    // Holds the process-wide accept lock until a client is accepted or the channel stops.
    void accept_client();
    void listen_on_address();
    void wait_for_client();
    void take_client();
    void serve_client();

    net::unique_fd client_;
    std::atomic<bool> stopping_{false};
    std::atomic<int32_t> state_{bind_and_listen};
};

} // namespace peltra
