#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/link_config.h"
#include "link/tests/temp_config.h"
#include "platform/net/socket_ops.h"

namespace {

using peltra_test::temp_config;

// Each test here runs in a process of its own: the reader keeps its first result for the life
// of the process, and only the folder is redirected.
class LinkConfigReaderTest : public ::testing::Test
{
  protected:
    static net::socket_address untouched()
    {
        net::socket_address a;
        a.address = 0x01020304;
        a.port = 0x0506;
        return a;
    }
};

// Catches a reader that opens the file again: a change after the first read must not show.
TEST_F(LinkConfigReaderTest, ReadsOncePerProcess)
{
    temp_config cfg("10.0.0.2 4000");
    net::socket_address a;
    ASSERT_TRUE(peltra::read_link_config(a));
    EXPECT_EQ(a.address, net::parse_ipv4("10.0.0.2").value());
    EXPECT_EQ(a.port, net::host_to_net16(4000));
    cfg.write("10.0.0.9 5000");
    std::filesystem::remove(cfg.path());
    net::socket_address b;
    ASSERT_TRUE(peltra::read_link_config(b));
    EXPECT_EQ(b.address, a.address);
    EXPECT_EQ(b.port, a.port);
}

// Catches a missing file that counts as read, or a file created later that is picked up.
TEST_F(LinkConfigReaderTest, MissingFileFailsForTheRestOfTheProcess)
{
    temp_config cfg("10.0.0.2 4000");
    std::filesystem::remove(cfg.path());
    net::socket_address a = untouched();
    EXPECT_FALSE(peltra::read_link_config(a));
    EXPECT_EQ(a.address, untouched().address);
    EXPECT_EQ(a.port, untouched().port);
    cfg.write("10.0.0.2 4000");
    EXPECT_FALSE(peltra::read_link_config(a));
}

// Catches an invalid port that fails only once, leaving later channels a bad address.
TEST_F(LinkConfigReaderTest, InvalidPortFailsForTheRestOfTheProcess)
{
    temp_config cfg("10.0.0.2 65536");
    net::socket_address a = untouched();
    EXPECT_FALSE(peltra::read_link_config(a));
    EXPECT_FALSE(peltra::read_link_config(a));
    EXPECT_EQ(a.port, untouched().port);
}

// Catches threads that read the file each (or see a half-filled result) when the first
// channels of a process open at once.
TEST_F(LinkConfigReaderTest, ConcurrentFirstCallsAgree)
{
    temp_config cfg("127.0.0.1 4321");
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            net::socket_address a;
            if (peltra::read_link_config(a) && a.address == net::parse_ipv4("127.0.0.1") &&
                a.port == net::host_to_net16(4321))
                ++good;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 8);
}

// Catches a file of comments only that counts as a failure.
TEST_F(LinkConfigReaderTest, CommentsOnlyGiveAnyAddressAndPortZero)
{
    temp_config cfg("; nothing here\n; nor here\n");
    net::socket_address a = untouched();
    ASSERT_TRUE(peltra::read_link_config(a));
    EXPECT_EQ(a.address, 0u);
    EXPECT_EQ(a.port, 0u);
}

} // namespace
