/*
 * Writes a link configuration file and makes the reader take it up, and gives tests a wait bounded
 * by a deadline.
 */
#include "link/tests/temp_config.h"

#include <fstream>
#include <thread>

#include "link/link_config.h"

namespace peltra_test {

temp_config::temp_config(const std::string& text)
{
    write(text);
    peltra::set_link_config_path(path_.string());
    // Comes last, once file and path are in place, so that the next read takes this text.
    peltra::forget_link_config();
}

void temp_config::write(const std::string& text)
{
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string temp_config::loopback(uint16_t port)
{
    return "; test peer\n127.0.0.1 " + std::to_string(port) + "\n";
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    // Tested before the clock, so a condition that already holds passes even with a zero deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace peltra_test
