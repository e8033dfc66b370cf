// The size and free space of the volume that holds a folder. Called on the disk watcher's
// thread; tests give a fake.
#pragma once

#include <cstdint>
#include <filesystem>

class disk_volume_i
{
  public:
    virtual ~disk_volume_i() = default;
    // Total bytes and free bytes of the whole volume (not the caller's quota); false when the
    // volume cannot be asked.
    virtual bool space(const std::filesystem::path& folder, std::uint64_t& total,
                       std::uint64_t& free) = 0;
};
