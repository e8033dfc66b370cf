#include "platform/net/unique_fd.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace net {

unique_fd::~unique_fd()
{
    reset();
}

unique_fd::unique_fd(unique_fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept
{
    if (this != &other)
        reset(std::exchange(other.fd_, -1));
    return *this;
}

int unique_fd::reset(int fd)
{
    int ret = 0;
    // close() releases the descriptor even when it reports EINTR, so it is never retried.
    if (fd_ >= 0 && ::close(fd_) != 0)
        ret = errno;
    fd_ = fd;
    return ret;
}

} // namespace net
