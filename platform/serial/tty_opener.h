// Opens "COM<N>" as the tty /dev/ttyS<N-1>. Tests name other devices for given port names.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/serial/port_opener.h"

namespace serial {

class tty_opener : public port_opener
{
  public:
    // Names in devices open those devices instead of the serial ports.
    explicit tty_opener(std::map<std::string, std::filesystem::path> devices = {});

    std::unique_ptr<port> open(const std::string& name) override;

    // The device of a port name: only "COM" followed by a number from 1 to 256 names a port,
    // so a name from outside never reaches another file.
    std::optional<std::filesystem::path> device_of(const std::string& name) const;

  private:
    std::map<std::string, std::filesystem::path> devices_;
};

} // namespace serial
