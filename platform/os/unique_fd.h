// Owner of one file descriptor; closes it on destruction. Any thread, one owner at a time.
#pragma once

#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API unique_fd
{
  public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    ~unique_fd();

    unique_fd(unique_fd&& other) noexcept;
    unique_fd& operator=(unique_fd&& other) noexcept;
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes the descriptor held so far and takes fd.
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

} // namespace os
