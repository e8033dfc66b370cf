// A client channel: connects to the configured peer, reconnects while the peer refuses or after
// it closes, and serves each connection with the channel's event loop.
#pragma once

#include <atomic>

#include "link/nch.h"

namespace peltra {

class cch : public nch
{
  public:
    cch() = default;

    void run() override;
    // Read without a lock from callers' threads.
    bool is_connected() const override { return connected_; }

  private:
    enum class connect_result
    {
        connected,
        refused,
        stopped,
        failed,
    };

    connect_result connect_peer();
    connect_result wait_connection();
    // After a refusal or the peer's close: a fresh socket, false when none could be made.
    bool renew_socket();

    std::atomic<bool> connected_{false};
};

} // namespace peltra
