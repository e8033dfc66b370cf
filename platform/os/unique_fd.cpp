/*
 * Closes the owned descriptor on destruction or replacement; a move leaves -1 in the source, so
 * two owners never close the same one.
 */
#include "platform/os/unique_fd.h"

#include <utility>

#include <unistd.h>

namespace os {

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

void unique_fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

} // namespace os
