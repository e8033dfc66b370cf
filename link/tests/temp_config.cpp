#include "link/tests/temp_config.h"

#include <fstream>
#include <random>
#include <thread>

#include "link/link_config.h"

namespace peltra_test {

temp_config::temp_config(const std::string& text)
{
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() /
              ("peltra-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(folder_);
    path_ = folder_ / "ethernet_link.cfg";
    write(text);
    peltra::set_link_config_path(path_.string());
    peltra::forget_link_config();
}

temp_config::~temp_config()
{
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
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
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace peltra_test
