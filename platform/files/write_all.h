// Writes a whole text to a descriptor. Stateless, any thread.
#pragma once

#include <string_view>

namespace files {

// Writes every byte, carrying on after short writes and interrupted calls. Returns false on the
// first write that fails or writes nothing; errno then tells why.
bool write_all(int fd, std::string_view text);

} // namespace files
