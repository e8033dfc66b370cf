// The runtime's wait handles are opaque pointers; this layer stores a file descriptor in them
// so that "no handle" is the null pointer, as callers expect.
#pragma once

#include <cstdint>

namespace os {

inline void* handle_from_fd(int fd)
{
    return fd < 0 ? nullptr : reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

inline int fd_from_handle(const void* handle)
{
    return handle ? static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1) : -1;
}

} // namespace os
