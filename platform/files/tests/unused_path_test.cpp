#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/files/unused_path.h"

namespace {

class UnusedPathTest : public testing::Test
{
  protected:
    void make(const char* name) const { std::ofstream(dir_ / name).put('x'); }

    scoped_test_folder folder_{"kelvane_unused_path"};
    const std::filesystem::path dir_ = folder_.path();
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
