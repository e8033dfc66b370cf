// The single-instance lock "Trevik7260Instance": an exclusive lock on a file of that name in
// the user's runtime folder (else the temporary folder). The kernel drops the lock when the
// process ends, however it ends, so a crashed run never blocks the next start. One thread.
#pragma once

#include <filesystem>

#include "platform/fd/unique_fd.h"

class instance_lock
{
  public:
    static constexpr const char* name = "Trevik7260Instance";

    // The lock file of this user.
    static std::filesystem::path default_path();

    instance_lock() = default;
    ~instance_lock() { release(); }
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;

    // True when this process now holds the lock; false when another process holds it (or the
    // file cannot be made, which is reported on standard error and treated the same).
    bool acquire(const std::filesystem::path& path = default_path());
    // Safe when not held.
    void release();
    bool held() const { return fd_.valid(); }

  private:
    fd::unique_fd fd_;
};
