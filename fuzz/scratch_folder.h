// A private folder for the drivers whose parsers read files: made on first use, in memory
// where the machine has /dev/shm, removed when the process ends. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace fuzz {

const std::filesystem::path& scratch_folder();
// Replaces the file with exactly these bytes; aborts when it cannot, since every later result
// would be about another file.
void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

} // namespace fuzz
