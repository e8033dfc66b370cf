// The far end of a link channel in tests: a TCP listener or client on 127.0.0.1 with blocking
// reads and writes bounded by generous deadlines. One thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/socket_ops.h"
#include "platform/net/unique_fd.h"

namespace peltra_test {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds generous = 20s;

class test_peer
{
  public:
    // Listens on 127.0.0.1 with the given port (0: any free one).
    bool listen(uint16_t port = 0);
    uint16_t port() const { return port_; }
    void close_listener();
    // Takes the next client as the connection; false at the deadline.
    bool accept(std::chrono::milliseconds deadline = generous);
    // Takes the next client as into's connection.
    bool accept_to(test_peer& into, std::chrono::milliseconds deadline = generous);
    // Connects to 127.0.0.1:port; false when refused or at the deadline.
    bool connect(uint16_t port, std::chrono::milliseconds deadline = generous);
    void close_connection();
    bool send_all(std::string_view bytes, std::chrono::milliseconds deadline = generous);
    // Up to n bytes, fewer only when the other end closed or the deadline passed.
    std::string read(size_t n, std::chrono::milliseconds deadline = generous);
    // True once the other end has closed the connection.
    bool wait_closed(std::chrono::milliseconds deadline = generous);

  private:
    // Waits for the listener or the connection to have events of interest; false at deadline.
    bool wait(const net::unique_fd& s, uint32_t interest, std::chrono::milliseconds deadline);

    net::unique_fd listener_;
    net::unique_fd conn_;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on just now.
uint16_t free_port();

} // namespace peltra_test
