#include <string>

#include <gtest/gtest.h>

#include "platform/files/bounded_path.h"

namespace {

// A join past the 260-unit buffers must fail rather than be cut to another path.
TEST(BoundedPathTest, FailsInsteadOfCutting)
{
    const std::filesystem::path folder = "/data/" + std::string(240, 'a');
    std::filesystem::path out = "/unchanged";
    EXPECT_TRUE(files::bounded_join(folder, std::string(12, 'b'), out));
    EXPECT_EQ(out, folder / std::string(12, 'b'));
    out = "/unchanged";
    EXPECT_FALSE(files::bounded_join(folder, std::string(13, 'b'), out));
    EXPECT_EQ(out, "/unchanged");
}

// A name that is not one plain component would place the file elsewhere.
TEST(BoundedPathTest, RefusesNamesThatLeaveTheFolder)
{
    std::filesystem::path out;
    for (const char* name : {"", ".", "..", "a/b", "/etc"})
        EXPECT_FALSE(files::bounded_join("/data", name, out)) << name;
}

// The limit counts wide characters, not UTF-8 bytes.
TEST(BoundedPathTest, CountsUtf16Units)
{
    std::string name;
    for (int i = 0; i < 250; ++i)
        name += "\xE4\xB8\xAD"; // three bytes, one unit
    std::filesystem::path out;
    EXPECT_TRUE(files::bounded_join("/d", name, out));
}

// A missing base or a refused join must give the empty path, never a path relative to the
// working folder or one cut short.
TEST(BoundedPathTest, JoinOrEmptyGivesEmptyForNoFolder)
{
    EXPECT_EQ(files::join_or_empty("/data", "img"), std::filesystem::path("/data/img"));
    EXPECT_TRUE(files::join_or_empty("", "img").empty());
    EXPECT_TRUE(files::join_or_empty("/data", "..").empty());
    EXPECT_TRUE(files::join_or_empty("/data/" + std::string(240, 'a'), std::string(13, 'b')).empty());
}

} // namespace
