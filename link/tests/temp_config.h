// A link configuration file in a folder of its own, which the reader is pointed at (and made to
// read again) for the life of the object. Tests only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/tests/scoped_test_folder.h"

namespace peltra_test {

class temp_config
{
  public:
    explicit temp_config(const std::string& text);
    temp_config(const temp_config&) = delete;
    temp_config& operator=(const temp_config&) = delete;

    // Rewrites the file; the reader keeps what it read until forget_link_config.
    void write(const std::string& text);
    const std::filesystem::path& path() const { return path_; }

    // A file naming 127.0.0.1 and port.
    static std::string loopback(uint16_t port);

  private:
    scoped_test_folder folder_{"peltra_test"};
    const std::filesystem::path path_ = folder_.path() / "ethernet_link.cfg";
};

// Polls condition every few milliseconds until it holds; false at the deadline.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

} // namespace peltra_test
