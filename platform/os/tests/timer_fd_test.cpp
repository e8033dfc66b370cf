#include <fcntl.h>

#include <gtest/gtest.h>

#include "platform/os/timer_fd.h"
#include "platform/os/wait_any.h"

// A disarm that left an expiry readable would keep a cleared timer signalled.
TEST(TimerFdTest, DisarmDropsExpiry)
{
    os::timer_fd t = os::timer_fd::create();
    ASSERT_TRUE(t.valid());
    EXPECT_TRUE(::fcntl(t.fd(), F_GETFD) & FD_CLOEXEC);
    ASSERT_TRUE(t.arm_once(0));
    int fd = t.fd();
    ASSERT_EQ(os::wait_any(&fd, 1, 10'000), 0);
    ASSERT_TRUE(t.disarm());
    EXPECT_EQ(os::wait_any(&fd, 1, 10), os::wait_timeout);
}
