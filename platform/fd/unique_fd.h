// Owner of one file descriptor; closes it on destruction. Any thread, one owner at a time.
// Header-only and without state, so that each library that uses it carries its own copy:
// the link library must not depend on the operating-system library.
#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace fd {

class unique_fd
{
  public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    ~unique_fd() { reset(); }

    unique_fd(unique_fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    unique_fd& operator=(unique_fd&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes the descriptor held so far and takes fd. Returns 0 or the positive errno of close.
    int reset(int fd = -1)
    {
        int ret = 0;
        // close() releases the descriptor even when it reports EINTR, so it is never retried.
        if (fd_ >= 0 && ::close(fd_) != 0)
            ret = errno;
        fd_ = fd;
        return ret;
    }

  private:
    int fd_ = -1;
};

} // namespace fd
