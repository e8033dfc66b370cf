// A serial port whose far side is a script, for tests of the code that talks to cameras: which
// bytes arrive before each receive, whether writes are taken, and a record of every call. One
// thread at a time; the record may be read after the port is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/serial_port.h"

namespace serial {

struct port_script
{
    // False: the device cannot be opened.
    bool present = true;
    bool configure_ok = true;
    // False: every write waits out its whole bound and takes nothing, as a line whose far end
    // never takes a byte.
    bool takes_bytes = true;
    // arrivals[k]: bytes that come in before the k-th look at the waiting count (from 0).
    std::vector<std::size_t> arrivals;
};

struct port_record
{
    std::string name;
    bool configured = false;
    port_timeouts timeouts;
    std::string written;
    std::vector<bool> rts;                  // every RTS change, in order
    std::vector<int> reads;                 // the count of every read
    std::vector<std::uint32_t> write_waits; // the bound each refused write waited out, in ms
    int waiting_looks = 0;
    int drains = 0;
    bool closed = false;
};

class scripted_port : public port
{
  public:
    scripted_port(port_script script, std::shared_ptr<port_record> record);
    ~scripted_port() override;

    bool configure(const port_timeouts& timeouts) override;
    bool set_rts(bool on) override;
    int write(const void* data, std::size_t n) override;
    bool wait_transmit_empty() override;
    int bytes_waiting() override;
    int read(void* data, std::size_t n) override;

  private:
    port_script script_;
    std::size_t pending_ = 0;
    std::shared_ptr<port_record> record_;
};

} // namespace serial
