#include <gtest/gtest.h>

#include "link/cch.h"
#include "link/link_config.h"
#include "link/nch.h"
#include "link/tests/temp_config.h"
#include "link/tests/test_peer.h"
#include "link/thr.h"

namespace {

using peltra_test::temp_config;

class ChannelCoreTest : public ::testing::Test
{
  protected:
    // A peer address that refuses, so an opened channel stays unconnected.
    temp_config cfg_{temp_config::loopback(peltra_test::free_port())};
};

// Catches keys that are reused or do not follow the creation order.
TEST_F(ChannelCoreTest, KeysFollowCreationOrder)
{
    peltra::cch a, b;
    EXPECT_NE(a.key(), 0u);
    EXPECT_EQ(b.key(), a.key() + 1);
}

// Catches a write that is taken (and queued for a later connection) before the thread opened
// the channel or after it closed it.
TEST_F(ChannelCoreTest, WriteOnlyWhileOpen)
{
    peltra::cch c;
    char bytes[] = "abc";
    EXPECT_FALSE(c.write(net::wsa_buf{3, bytes}));
    ASSERT_TRUE(c.open());
    EXPECT_TRUE(c.write(net::wsa_buf{3, bytes}));
    EXPECT_TRUE(c.write(net::wsa_buf{0, bytes}));
    c.close();
    EXPECT_FALSE(c.write(net::wsa_buf{3, bytes}));
}

// Catches a stop asked before the channel's thread opened it being lost: the thread would then
// open, connect and run on although its owner wants it gone.
TEST_F(ChannelCoreTest, StopBeforeOpenIsHonoured)
{
    peltra::cch c;
    c.stop();
    EXPECT_FALSE(c.open());
    peltra::cch d;
    d.stop();
    peltra::thr th;
    th.set_task(&d);
    ASSERT_TRUE(th.start());
    th.join();
    EXPECT_FALSE(d.is_connected());
    char bytes[] = "x";
    EXPECT_FALSE(d.write(net::wsa_buf{1, bytes}));
}

// Catches a channel that fails to open with a readable configuration, or opens twice.
TEST_F(ChannelCoreTest, OpenIsIdempotentUntilClose)
{
    peltra::cch c;
    ASSERT_TRUE(c.open());
    EXPECT_TRUE(c.open());
    c.close();
    c.close();
}

// Catches a configuration failure that still opens a channel.
TEST(ChannelCoreConfigTest, MissingConfigurationKeepsChannelClosed)
{
    temp_config cfg("127.0.0.1 1");
    std::filesystem::remove(cfg.path());
    peltra::forget_link_config();
    peltra::cch c;
    EXPECT_FALSE(c.open());
}

} // namespace
