#include <gtest/gtest.h>

#include "station/ui/diskwatch/statvfs_volume.h"

namespace {

// Catches sizes taken from the wrong fields (free above total) or a failure reported as
// success.
TEST(StatvfsVolumeTest, AsksTheRealVolume)
{
    statvfs_volume volume;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    ASSERT_TRUE(volume.space("/tmp", total, free));
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_FALSE(volume.space("/no/such/folder/here", total, free));
}

} // namespace
