#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fd/unique_fd.h"
#include "platform/files/tests/scoped_test_folder.h"
#include "platform/files/write_all.h"

namespace {

class WriteAllTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(fd_.valid());
    }
    std::string contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    scoped_test_folder folder_{"kelvane_write_all"};
    const std::filesystem::path path_ = folder_.path() / "written";
    fd::unique_fd fd_;
};

// Catches a text cut short or written twice: a large one, NUL bytes included.
TEST_F(WriteAllTest, WritesEveryByte)
{
    std::string text(3 * 1024 * 1024, 'x');
    text[17] = '\0';
    text.back() = 'y';
    EXPECT_TRUE(files::write_all(fd_.get(), text));
    EXPECT_EQ(contents(), text);
}

// Catches an empty text treated as a failed write.
TEST_F(WriteAllTest, EmptyTextSucceeds)
{
    EXPECT_TRUE(files::write_all(fd_.get(), ""));
    EXPECT_EQ(contents(), "");
}

// Catches a failed write reported as done, or errno lost for the caller's report.
TEST(WriteAllFailureTest, FullDeviceFailsWithItsErrno)
{
    const fd::unique_fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full.valid())
        GTEST_SKIP() << "no /dev/full";
    errno = 0;
    EXPECT_FALSE(files::write_all(full.get(), "line\r\n"));
    EXPECT_EQ(errno, ENOSPC);
}

} // namespace
