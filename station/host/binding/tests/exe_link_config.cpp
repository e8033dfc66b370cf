/*
 * Holds an exclusive file lock for the life of the object and keeps the configuration file in
 * place for that time.
 */
#include "station/host/binding/tests/exe_link_config.h"

#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host_test {

exe_link_config::exe_link_config(const std::string& text)
{
    const std::filesystem::path lock_path = folder() / "ethernet_link.lock";
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd_ >= 0) {
        // A signal can interrupt the wait, which is then resumed.
        while (::flock(lock_fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    path_ = folder() / "ethernet_link.cfg";
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text;
}

exe_link_config::~exe_link_config()
{
    std::error_code ec;
    // Removed before the descriptor closes and frees the lock, so the next holder's file is not
    // deleted. The error code keeps the destructor from throwing.
    std::filesystem::remove(path_, ec);
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
}

std::string exe_link_config::loopback(std::uint16_t port)
{
    return "127.0.0.1 " + std::to_string(port) + "\n";
}

std::filesystem::path exe_link_config::folder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace host_test
