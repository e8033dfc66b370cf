#include <fcntl.h>

#include <gtest/gtest.h>

#include "platform/os/event_fd.h"

// An event that auto-reset on read, or a fire that counted instead of latching, fails here.
TEST(EventFdTest, ManualResetSemantics)
{
    os::event_fd e = os::event_fd::create();
    ASSERT_TRUE(e.valid());
    EXPECT_FALSE(e.signalled());
    e.fire();
    e.fire();
    EXPECT_TRUE(e.signalled());
    EXPECT_TRUE(e.signalled());
    e.clear();
    EXPECT_FALSE(e.signalled());
    e.clear();
    EXPECT_FALSE(e.signalled());
}

// Descriptors leaking into child processes, or a duplicate that is a new event, fail here.
TEST(EventFdTest, DuplicateIsSameEventAndCloexec)
{
    os::event_fd e = os::event_fd::create();
    os::event_fd dup = os::event_fd::duplicate(e.fd());
    ASSERT_TRUE(dup.valid());
    EXPECT_NE(dup.fd(), e.fd());
    EXPECT_TRUE(::fcntl(e.fd(), F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(dup.fd(), F_GETFD) & FD_CLOEXEC);
    e.fire();
    EXPECT_TRUE(dup.signalled());
    dup.clear();
    EXPECT_FALSE(e.signalled());
}

// Operations on an event that could not be made must be harmless.
TEST(EventFdTest, InvalidEventIsInert)
{
    os::event_fd none = os::event_fd::duplicate(-1);
    EXPECT_FALSE(none.valid());
    none.fire();
    none.clear();
    EXPECT_FALSE(none.signalled());
}
