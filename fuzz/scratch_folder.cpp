/*
 * Gives the process one temporary folder and replaces files in it whole. The first call makes the
 * folder and registers its removal; later calls return the same path.
 */
#include "fuzz/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzz {

namespace {

std::filesystem::path made_folder;

void remove_folder()
{
    // The error code keeps remove_all from throwing during exit.
    std::error_code ec;
    std::filesystem::remove_all(made_folder, ec);
}

} // namespace

const std::filesystem::path& scratch_folder()
{
    if (made_folder.empty()) {
        std::error_code ec;
        const bool shm = std::filesystem::is_directory("/dev/shm", ec);
        // mkdtemp overwrites the six X in place, so the pattern must be a writable string.
        std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/kelvane_fuzz_XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("kelvane fuzz: no scratch folder");
            std::abort();
        }
        made_folder = pattern;
        std::atexit(remove_folder);
    }
    return made_folder;
}

void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked because buffered bytes may fail only there.
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

} // namespace fuzz
