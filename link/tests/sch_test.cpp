#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "link/peltra.h"
#include "link/sch.h"
#include "link/tests/link_fixture.h"

namespace {

using namespace std::chrono_literals;
using peltra_test::generous;
using peltra_test::test_peer;
using peltra_test::wait_until;

class ServerChannelTest : public peltra_test::LinkTest
{
  protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        start_server();
    }

    // The server listens on its own thread some time after channel_open.
    bool connect_when_listening(test_peer& client)
    {
        return wait_until([&] { return client.connect(port_, 1s); }, generous);
    }
};

// Catches a server that serves two clients at once, does not listen again after its client
// goes, or mixes up what it receives and sends.
TEST_F(ServerChannelTest, ServesOneClientAtATime)
{
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    test_peer first, second;
    ASSERT_TRUE(connect_when_listening(first));
    ASSERT_TRUE(wait_until([&] { return is_connected(key); }, generous));
    ASSERT_TRUE(first.send_all("ping"));
    ASSERT_TRUE(recorder().wait_for_bytes(key, 4, generous));
    EXPECT_EQ(recorder().bytes(key), "ping");
    ASSERT_TRUE(channel_send("pong", 4, key));
    EXPECT_EQ(first.read(4), "pong");

    EXPECT_FALSE(second.connect(port_, 2s));
    first.close_connection();
    ASSERT_TRUE(recorder().wait_for_close_marks(key, 1, generous));
    ASSERT_TRUE(connect_when_listening(second));
    ASSERT_TRUE(wait_until([&] { return is_connected(key); }, generous));
    ASSERT_TRUE(channel_send("again", 5, key));
    EXPECT_EQ(second.read(5), "again");
}

// Catches blocks written between clients being lost or sent to nobody.
TEST_F(ServerChannelTest, BlocksWrittenBetweenClientsGoToTheNext)
{
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    ASSERT_TRUE(wait_until([&] { return channel_send("early", 5, key); }, generous));
    ASSERT_TRUE(channel_send("-late", 5, key));
    test_peer client;
    ASSERT_TRUE(connect_when_listening(client));
    EXPECT_EQ(client.read(10), "early-late");
}

// Catches a server waiting for a client that a close cannot end.
TEST_F(ServerChannelTest, CloseWhileWaitingForClientReturnsPromptly)
{
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    ASSERT_TRUE(wait_until([&] { return channel_send("", 0, key); }, generous));
    std::this_thread::sleep_for(50ms);
    auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(channel_close(key));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    test_peer client;
    EXPECT_FALSE(client.connect(port_, 2s));
}

// Catches two server channels listening at once on the one address: the second must wait for
// the first to take its client, then serve the next client itself.
TEST_F(ServerChannelTest, TwoServerChannelsAcceptOneAfterTheOther)
{
    uint32_t a = channel_open();
    uint32_t b = channel_open();
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    test_peer first, second;
    ASSERT_TRUE(connect_when_listening(first));
    ASSERT_TRUE(first.send_all("to-first"));
    ASSERT_TRUE(wait_until([&] { return is_connected(a) || is_connected(b); }, generous));
    uint32_t served = is_connected(a) ? a : b;
    uint32_t waiting = served == a ? b : a;
    ASSERT_TRUE(recorder().wait_for_bytes(served, 8, generous));
    ASSERT_TRUE(connect_when_listening(second));
    ASSERT_TRUE(second.send_all("to-second"));
    ASSERT_TRUE(recorder().wait_for_bytes(waiting, 9, generous));
    EXPECT_EQ(recorder().bytes(served), "to-first");
    EXPECT_EQ(recorder().bytes(waiting), "to-second");
    EXPECT_TRUE(is_connected(a));
    EXPECT_TRUE(is_connected(b));
}

// Catches a server channel waiting for the accept lock that a stop cannot reach: closing the
// channels in opening order would then wait for ever on the one that holds the lock.
TEST_F(ServerChannelTest, ServiceCloseEndsServerWaitingForTheAcceptLock)
{
    uint32_t keys[] = {channel_open(), channel_open(), channel_open()};
    for (uint32_t k : keys)
        ASSERT_TRUE(wait_until([&] { return channel_send("", 0, k); }, generous));
    auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(service_close(), 3u);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
}

} // namespace
