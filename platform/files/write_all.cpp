/*
 * Loops over write, advancing an offset by what each call accepted; an empty text succeeds without
 * any call.
 */
#include "platform/files/write_all.h"

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace files {

bool write_all(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero also ends the loop, since retrying without progress could spin forever.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace files
