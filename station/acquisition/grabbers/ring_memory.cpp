/*
 * Maps an anonymous block in the constructor and unmaps it in the destructor. A failure throws
 * nothing: data_ stays null, which the destructor tests.
 */
#include "station/acquisition/grabbers/ring_memory.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/mman.h>

#include "station/core/log/debug_print.h"

ring_memory::ring_memory(std::uint64_t bytes)
{
    // mmap refuses a length of zero, and the cast below would cut off a count beyond size_t.
    if (bytes == 0 || bytes > std::numeric_limits<std::size_t>::max()) {
        return;
    }
    void* block = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        // Saved before another call can overwrite errno.
        const int ret = -errno;
        debug_print("track ring: %llu bytes could not be mapped: %s\n",
                    static_cast<unsigned long long>(bytes), std::strerror(-ret));
        return;
    }
    data_ = static_cast<std::uint8_t*>(block);
    size_ = bytes;
}

ring_memory::~ring_memory()
{
    if (data_ != nullptr) {
        munmap(data_, static_cast<std::size_t>(size_));
    }
}
