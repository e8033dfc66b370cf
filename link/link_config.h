// The peer's address from "ethernet_link.cfg" beside the program: read once per process, on
// the first channel's thread, and kept. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/socket_ops.h"

namespace peltra {

struct link_config_values
{
    uint32_t address = 0; // network order; 0.0.0.0 when the file names none or an invalid one
    uint16_t port = 0;    // host order; 0 when the file names none
};

// Scans a file's text: the first token starting with a digit is the address, the next token
// the port. nullopt when the port token does not start with a digit or exceeds 65535.
std::optional<link_config_values> parse_link_config(std::string_view text);
// The configuration file beside program; nullopt when the program's path or the file's path
// does not fit the 260-character path buffer, which would otherwise name another file.
std::optional<std::string> link_config_path_for(std::string_view program);

// True with the kept address and port (family not set); false, out untouched, when the file
// could not be read or holds an invalid port, for the rest of the process.
bool read_link_config(net::socket_address& out);

// For tests: read the file at path instead of the one beside the program.
void set_link_config_path(std::string path);
// For tests: forget what was read, so the next call reads again.
void forget_link_config();

} // namespace peltra
