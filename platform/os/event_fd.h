// A manual-reset event on eventfd: fired by writing, cleared by draining, signalled while
// readable. fire, clear and signalled may be called from any thread.
#pragma once

#include "platform/os/unique_fd.h"
#include "runtime/tholm_export.h"

namespace os {

class THOLM64_API event_fd
{
  public:
    // A new event, not signalled; invalid (fd -1) when the kernel refuses one.
    static event_fd create();
    // A second descriptor on the same event; invalid when fd is invalid or dup fails.
    static event_fd duplicate(int fd);

    event_fd() = default;
    event_fd(event_fd&&) noexcept = default;
    event_fd& operator=(event_fd&&) noexcept = default;

    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }

    void fire() const;
    void clear() const;
    bool signalled() const;

  private:
    explicit event_fd(int fd) : fd_(fd) {}

    unique_fd fd_;
};

} // namespace os
