#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/unused_path.h"

namespace {

class UnusedPathTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane_unused_path_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void make(const char* name) const { std::ofstream(dir_ / name).put('x'); }

    std::filesystem::path dir_;
};

// Catches a new file that replaces an earlier one: the plain name while it is free, then the
// first free numbered form, skipping a gap's later numbers only once they are taken.
TEST_F(UnusedPathTest, NeverNamesAnExistingFile)
{
    EXPECT_EQ(files::first_unused_path(dir_, "Left_Rail", ".avi"), dir_ / "Left_Rail.avi");
    make("Left_Rail.avi");
    EXPECT_EQ(files::first_unused_path(dir_, "Left_Rail", ".avi"), dir_ / "Left_Rail_2.avi");
    make("Left_Rail_2.avi");
    make("Left_Rail_4.avi");
    EXPECT_EQ(files::first_unused_path(dir_, "Left_Rail", ".avi"), dir_ / "Left_Rail_3.avi");
    EXPECT_EQ(files::first_unused_path(dir_, "Right_Rail", ".avi"), dir_ / "Right_Rail.avi");
}

// A dangling link or a folder holds the name too: writing through the link would put the file
// elsewhere.
TEST_F(UnusedPathTest, LinksAndFoldersTakeTheName)
{
    std::filesystem::create_symlink(dir_ / "gone", dir_ / "Left_Rail.avi");
    std::filesystem::create_directory(dir_ / "Left_Rail_2.avi");
    EXPECT_EQ(files::first_unused_path(dir_, "Left_Rail", ".avi"), dir_ / "Left_Rail_3.avi");
}

} // namespace
