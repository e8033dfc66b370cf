// The real volumes, asked through statvfs. Stateless, any thread.
#pragma once

#include "station/ui/diskwatch/disk_volume_i.h"

class statvfs_volume : public disk_volume_i
{
  public:
    bool space(const std::filesystem::path& folder, std::uint64_t& total,
               std::uint64_t& free) override;
};
