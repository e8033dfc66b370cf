#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fd/unique_fd.h"

namespace {

bool is_open(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// A fresh descriptor on /dev/null, so each test closes only what it opened.
int open_null()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Catches a descriptor leaked when its owner goes away.
TEST(UniqueFdTest, DestructionClosesTheDescriptor)
{
    const int raw = open_null();
    ASSERT_GE(raw, 0);
    {
        fd::unique_fd owner(raw);
        EXPECT_TRUE(owner.valid());
        EXPECT_EQ(owner.get(), raw);
    }
    EXPECT_FALSE(is_open(raw));
}

// Catches a move that leaves two owners (a double close) or closes the moved descriptor.
TEST(UniqueFdTest, MoveHandsOverOwnership)
{
    const int raw = open_null();
    ASSERT_GE(raw, 0);
    fd::unique_fd first(raw);
    fd::unique_fd second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), raw);
    fd::unique_fd third;
    third = std::move(second);
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(is_open(raw));
}

// Catches the old descriptor kept open when a new one is taken.
TEST(UniqueFdTest, ResetClosesTheOldAndTakesTheNew)
{
    const int old_fd = open_null();
    const int new_fd = open_null();
    ASSERT_GE(old_fd, 0);
    ASSERT_GE(new_fd, 0);
    fd::unique_fd owner(old_fd);
    EXPECT_EQ(owner.reset(new_fd), 0);
    EXPECT_FALSE(is_open(old_fd));
    EXPECT_EQ(owner.get(), new_fd);
    EXPECT_EQ(owner.reset(), 0);
    EXPECT_FALSE(owner.valid());
    EXPECT_FALSE(is_open(new_fd));
}

// Catches a failed close reported as success: the socket layer turns it into its error code.
TEST(UniqueFdTest, ResetReportsTheErrnoOfAFailedClose)
{
    const int raw = open_null();
    ASSERT_GE(raw, 0);
    ::close(raw);
    fd::unique_fd owner(raw);
    EXPECT_EQ(owner.reset(), EBADF);
    EXPECT_FALSE(owner.valid());
}

} // namespace
