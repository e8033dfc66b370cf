// A serial port on a tty: termios for the line settings, poll for the bounded transfers. One
// thread at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include "platform/fd/unique_fd.h"
#include "platform/serial/serial_port.h"

namespace serial {

class tty_port : public port
{
  public:
    // Opens the device without waiting for carrier and without becoming its controlling
    // terminal; null when the open fails.
    static std::unique_ptr<tty_port> open(const std::filesystem::path& device);

    explicit tty_port(fd::unique_fd handle) : fd_(std::move(handle)) {}

    bool configure(const port_timeouts& timeouts) override;
    bool set_rts(bool on) override;
    int write(const void* data, std::size_t n) override;
    bool wait_transmit_empty() override;
    int bytes_waiting() override;
    int read(void* data, std::size_t n) override;

    int fd() const { return fd_.get(); }

  private:
    port_timeouts timeouts_;
    fd::unique_fd fd_;
};

} // namespace serial
