// The link configuration file "ethernet_link.cfg" fed any text: read from its file as the link
// library does at its first channel, and scanned directly. Both give the same peer, and the
// peer written out again in the file's own form reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "link/link_config.h"
#include "platform/net/socket_ops.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "link configuration: %s\n", what);
    std::abort();
}

std::string written_out(const peltra::link_config_values& v)
{
    // The address is in network order: its bytes in memory are the dotted form's, in order.
    std::uint8_t b[4];
    std::memcpy(b, &v.address, 4);
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += std::to_string(b[i]) + (i < 3 ? "." : " ");
    return text + std::to_string(v.port) + '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<peltra::link_config_values> scanned = peltra::parse_link_config(text);

    const std::filesystem::path path = fuzz::scratch_folder() / "ethernet_link.cfg";
    fuzz::write_file(path, data, size);
    peltra::set_link_config_path(path.string());
    peltra::forget_link_config();
    net::socket_address read{};
    read.port = 0x5A5A;
    read.address = 0x5A5A5A5A;
    const bool ok = peltra::read_link_config(read);
    if (ok != scanned.has_value())
        fail("the file and its text give different answers");
    if (!ok) {
        if (read.port != 0x5A5A || read.address != 0x5A5A5A5A)
            fail("a refused file changed the address");
        return 0;
    }
    if (read.address != scanned->address || read.port != net::host_to_net16(scanned->port))
        fail("the file and its text name different peers");

    const std::optional<peltra::link_config_values> again =
        peltra::parse_link_config(written_out(*scanned));
    if (!again || again->address != scanned->address || again->port != scanned->port)
        fail("the peer written out does not read back");
    return 0;
}
