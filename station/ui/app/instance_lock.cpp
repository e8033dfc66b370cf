/*
 * Takes an exclusive flock on an open file and keeps the descriptor in fd_, so a valid fd_ is what
 * marks the lock as held.
 */
#include "station/ui/app/instance_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>

std::filesystem::path instance_lock::default_path()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::path folder = runtime && *runtime ? std::filesystem::path(runtime)
                                                       : std::filesystem::temp_directory_path(ec);
    // temp_directory_path gives an empty path on error.
    if (folder.empty())
        folder = "/tmp";
    return folder / name;
}

bool instance_lock::acquire(const std::filesystem::path& path)
{
    if (fd_.valid())
        return true;
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // hold the lock after this process ends.
    fd::unique_fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        int ret = -errno;
        std::fprintf(stderr, "Kelvane: cannot open the instance lock %s: %s\n", path.c_str(),
                     std::strerror(-ret));
        return false;
    }
    int rc;
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; only an interrupted call
    // is tried again.
    do {
        rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int ret = -errno;
        if (ret != -EWOULDBLOCK)
            std::fprintf(stderr, "Kelvane: cannot lock %s: %s\n", path.c_str(),
                         std::strerror(-ret));
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

void instance_lock::release()
{
    if (!fd_.valid())
        return;
    ::flock(fd_.get(), LOCK_UN);
    fd_.reset();
}
