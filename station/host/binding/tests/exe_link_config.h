// Test support: the link configuration file beside the running test executable, which is
// where the link library reads it. Each test executable that opens the link lives in a folder
// of its own; an exclusive lock on a file there keeps the cases of one executable, which CTest
// may run at once, from rewriting each other's file while it is in use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace host_test {

class exe_link_config
{
  public:
    // Takes the folder's lock (waiting for it), then writes text as the configuration.
    explicit exe_link_config(const std::string& text);
    // Removes the file and releases the lock.
    ~exe_link_config();
    exe_link_config(const exe_link_config&) = delete;
    exe_link_config& operator=(const exe_link_config&) = delete;

    // A configuration naming 127.0.0.1 and port.
    static std::string loopback(std::uint16_t port);
    static std::filesystem::path folder();

  private:
    int lock_fd_ = -1;
    std::filesystem::path path_;
};

} // namespace host_test
