#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/files/volume_table.h"

namespace {

class VolumeTableTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_ / "dev");
        std::filesystem::create_directories(dir_ / "by-label");
    }

    void add_device(const std::string& device, const std::string& escaped_label)
    {
        std::ofstream(dir_ / "dev" / device).put('x');
        std::filesystem::create_symlink(dir_ / "dev" / device, dir_ / "by-label" / escaped_label);
    }

    scoped_test_folder folder_{"kelvane_volumes"};
    const std::filesystem::path dir_ = folder_.path();
};

// Labels must come from the device of each mount, with both escape styles decoded.
TEST_F(VolumeTableTest, LabelsMountsFromTheirDevices)
{
    add_device("sdb1", "QSTOR");
    add_device("sdc1", "My\\x20Disk");
    const std::string dev = (dir_ / "dev").string();
    const std::string mountinfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                  "30 22 8:17 / /media/q rw shared:2 - ext4 " +
                                  dev +
                                  "/sdb1 rw\n"
                                  "31 22 8:33 / /media/with\\040blank rw - vfat " +
                                  dev +
                                  "/sdc1 rw\n"
                                  "broken line\n";
    const auto volumes = files::parse_mountinfo(mountinfo, dir_ / "by-label");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].root, "/");
    EXPECT_EQ(volumes[0].label, "");
    EXPECT_EQ(volumes[1].root, "/media/q");
    EXPECT_EQ(volumes[1].label, "QSTOR");
    EXPECT_EQ(volumes[2].root, "/media/with blank");
    EXPECT_EQ(volumes[2].label, "My Disk");
}

// The override must keep its order and skip malformed pairs.
TEST(VolumeOverrideTest, ParsesPairsInOrder)
{
    const auto volumes = files::parse_volume_override("QSTOR=/tmp/a:bad:X=:OTHER=/tmp/b");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].label, "QSTOR");
    EXPECT_EQ(volumes[0].root, "/tmp/a");
    EXPECT_EQ(volumes[1].label, "OTHER");
    EXPECT_EQ(volumes[1].root, "/tmp/b");
}

// The program's volume is the deepest mount holding it, matched by whole components.
TEST(VolumeRootTest, PicksTheDeepestWholeComponentMatch)
{
    const files::volume_list volumes = {{"", "/"}, {"", "/media"}, {"", "/media/q"}};
    EXPECT_EQ(files::volume_root_of(volumes, "/media/q/bin/prog"), "/media/q");
    EXPECT_EQ(files::volume_root_of(volumes, "/media/qq/prog"), "/media");
    EXPECT_EQ(files::volume_root_of({}, "/x/prog"), "/");
}

} // namespace

namespace {

// The override must come ahead of every mounted file system, so that a run can place its
// data volume where it chooses.
TEST(VolumeOverrideTest, EnvironmentOverrideComesFirst)
{
    ::setenv("KELVANE_VOLUMES", "QSTOR=/tmp/kelvane_q:SPARE=/tmp/kelvane_s", 1);
    const auto volumes = files::mounted_volumes();
    ::unsetenv("KELVANE_VOLUMES");
    ASSERT_GE(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].label, "QSTOR");
    EXPECT_EQ(volumes[0].root, "/tmp/kelvane_q");
    EXPECT_EQ(volumes[1].label, "SPARE");
    EXPECT_EQ(files::volume_root_of(volumes, "/tmp/kelvane_q/bin/Kelvane"), "/tmp/kelvane_q");
}

} // namespace
