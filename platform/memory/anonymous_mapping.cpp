/*
 * Obtains the block from mmap in the constructor; data_ and size_ are set only after success, so a
 * failed object has nothing to unmap.
 */
#include "platform/memory/anonymous_mapping.h"

#include <cerrno>
#include <limits>

#include <sys/mman.h>

namespace memory {

anonymous_mapping::anonymous_mapping(std::uint64_t bytes)
{
    // Checked before the cast: with a 32-bit size_t, 2^32 + 1 would otherwise be cut to 1.
    if (bytes == 0 || bytes > std::numeric_limits<std::size_t>::max()) {
        error_ = -EINVAL;
        return;
    }
    void* block = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        error_ = -errno;
        return;
    }
    data_ = static_cast<std::uint8_t*>(block);
    size_ = bytes;
}

anonymous_mapping::~anonymous_mapping()
{
    if (data_ != nullptr) {
        ::munmap(data_, static_cast<std::size_t>(size_));
    }
}

} // namespace memory
