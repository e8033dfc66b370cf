// One open serial port as the camera check sees it: raw 9600 8N1 with bounded transfers. Owned
// and used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

// The transfer bounds in milliseconds: a read of n bytes ends after read_constant +
// n × read_multiplier, or when the line stays quiet for read_interval once bytes have come; a
// write of n bytes gives up after write_constant + n × write_multiplier.
struct port_timeouts
{
    std::uint32_t read_interval = 0;
    std::uint32_t read_multiplier = 0;
    std::uint32_t read_constant = 0;
    std::uint32_t write_multiplier = 0;
    std::uint32_t write_constant = 0;

    std::uint32_t write_bound(std::size_t n) const
    {
        return write_constant + static_cast<std::uint32_t>(n) * write_multiplier;
    }
    std::uint32_t read_bound(std::size_t n) const
    {
        return read_constant + static_cast<std::uint32_t>(n) * read_multiplier;
    }
};

class port
{
  public:
    virtual ~port() = default;

    // 9600 baud, 8 data bits, no parity, one stop bit, raw, no output flow control, and the
    // bounds every later transfer keeps to. False when the device refused a setting.
    virtual bool configure(const port_timeouts& timeouts) = 0;
    // Raises or lowers RTS; false when the line cannot be driven.
    virtual bool set_rts(bool on) = 0;
    // The bytes written (all of them, or fewer when the bound ran out), or a negative errno.
    virtual int write(const void* data, std::size_t n) = 0;
    // Waits, within the write bound of the bytes still queued, until the output has drained.
    virtual bool wait_transmit_empty() = 0;
    // Bytes received and not yet read, or a negative errno.
    virtual int bytes_waiting() = 0;
    // Up to n bytes, within the read bounds; the count read or a negative errno.
    virtual int read(void* data, std::size_t n) = 0;
};

} // namespace serial
