/*
 * Resolves a port name to a device path and opens that as a tty_port. A name that device_of
 * rejects yields null before any device is touched.
 */
#include "platform/serial/tty_opener.h"

#include <charconv>

#include "platform/serial/tty_port.h"

namespace serial {

tty_opener::tty_opener(std::map<std::string, std::filesystem::path> devices)
    : devices_(std::move(devices))
{
}

std::unique_ptr<port> tty_opener::open(const std::string& name)
{
    const std::optional<std::filesystem::path> device = device_of(name);
    if (!device)
        return nullptr;
    return tty_port::open(*device);
}

std::optional<std::filesystem::path> tty_opener::device_of(const std::string& name) const
{
    // Given devices come first, so they can also replace a valid COM name.
    if (auto it = devices_.find(name); it != devices_.end())
        return it->second;
    constexpr std::string_view prefix = "COM";
    // Requiring a longer name guarantees that *first below is a real character.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    unsigned number = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, number);
    // end != last refuses "COM1/../x", the '0' test "COM01"; a minus sign or an overflow already
    // sets ec.
    if (ec != std::errc() || end != last || *first == '0' || number < 1 || number > 256)
        return std::nullopt;
    return std::filesystem::path("/dev/ttyS" + std::to_string(number - 1));
}

} // namespace serial
