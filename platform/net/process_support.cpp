/*
 * Wraps a few Linux process and thread calls, plus pointer checks that look at the address value
 * alone and never touch the memory.
 */
#include "platform/net/process_support.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace net {

std::string program_path()
{
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink cuts a long path silently, so a full buffer is treated as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return std::string();
    return std::string(buf.data(), static_cast<size_t>(n));
}

void set_up_channel_thread(const char* name)
{
    char short_name[16] = {};
    for (size_t i = 0; i + 1 < sizeof(short_name) && name[i] != '\0'; ++i)
        short_name[i] = name[i];
    pthread_setname_np(pthread_self(), short_name);
    pid_t tid = ::gettid();
    // -1 is also a valid nice value, so only errno tells an error apart.
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice - 1);
}

bool is_bad_code_ptr(const void* p)
{
    return p == nullptr;
}

bool is_bad_read_ptr(const void* p, size_t length)
{
    if (length == 0)
        return false;
    auto start = reinterpret_cast<uintptr_t>(p);
    // An unsigned sum that wraps comes out smaller than start.
    return p == nullptr || start + length < start;
}

} // namespace net
