// Test support: tools/host_sim run as a child process, driven line by line over pipes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/types.h>

namespace host_test {

class host_sim_process
{
  public:
    // Starts the simulator listening on 127.0.0.1 at a free port.
    explicit host_sim_process(const std::string& script);
    // Asks it to quit and waits for it.
    ~host_sim_process();
    host_sim_process(const host_sim_process&) = delete;
    host_sim_process& operator=(const host_sim_process&) = delete;

    std::uint16_t port() const { return port_; }
    // Sends one command and returns its answer line ("ok ..." or "error ...").
    std::string command(const std::string& line);

  private:
    std::string read_line();

    pid_t pid_ = -1;
    FILE* to_child_ = nullptr;
    FILE* from_child_ = nullptr;
    std::uint16_t port_ = 0;
};

} // namespace host_test
