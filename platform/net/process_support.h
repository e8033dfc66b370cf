// What the link library needs of the operating system besides sockets: the program's path,
// the channel threads' set-up and the pointer checks at its exports. Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace net {

// The path of the running program's executable; empty when it cannot be read.
std::string program_path();
// Names the calling thread (at most 15 characters are kept) and raises its scheduling priority
// one step where the system allows it; an ordinary user cannot raise it, which is no failure.
void set_up_channel_thread(const char* name);
// Stand-ins for the executable and readable address checks of the exports: only the null
// address (and, for a range, one that wraps round the address space) counts as bad; the
// system offers no cheap probe of a mapping that would not itself race with the caller.
bool is_bad_code_ptr(const void* p);
bool is_bad_read_ptr(const void* p, size_t length);

} // namespace net
