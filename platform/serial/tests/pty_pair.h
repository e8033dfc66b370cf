// A pseudo-terminal pair for serial tests: the test holds the master as the far end, the code
// under test opens the slave by its path.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/fd/unique_fd.h"

class pty_pair
{
  public:
    pty_pair() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK))
    {
        if (master_.valid() && ::grantpt(master_.get()) == 0 && ::unlockpt(master_.get()) == 0)
            slave_path_ = ::ptsname(master_.get());
    }

    bool ok() const { return !slave_path_.empty(); }
    int master() const { return master_.get(); }
    const std::filesystem::path& slave_path() const { return slave_path_; }

    // What the far end has received, waiting up to 10 s for at least want bytes.
    std::string receive(std::size_t want)
    {
        std::string got;
        for (int tries = 0; tries < 100 && got.size() < want; ++tries) {
            pollfd entry{master_.get(), POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    bool send(const std::string& bytes)
    {
        return ::write(master_.get(), bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size());
    }

  private:
    fd::unique_fd master_;
    std::filesystem::path slave_path_;
};
