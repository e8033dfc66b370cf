// Opens serial ports by their device name ("COM1"); the real ttys or a scripted stand-in.
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serial_port.h"

namespace serial {

class port_opener
{
  public:
    virtual ~port_opener() = default;
    // The open port, or null when the device is unknown or cannot be opened.
    virtual std::unique_ptr<port> open(const std::string& name) = 0;
};

} // namespace serial
