#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "link/link_config.h"
#include "link/peltra.h"
#include "link/tests/link_fixture.h"
#include "link/tests/temp_config.h"
#include "link/tests/test_peer.h"

namespace {

using peltra_test::generous;
using peltra_test::wait_until;

class PeltraTest : public peltra_test::LinkTest
{
};

void other_callback(const char*, int, int) {}

// Catches a second initialisation that replaces the first callback or mode.
TEST_F(PeltraTest, SecondInitFailsAndKeepsTheFirst)
{
    start_client();
    EXPECT_FALSE(service_init(&other_callback, true));
    uint32_t key = open_connected();
    ASSERT_TRUE(peer_.send_all("kept"));
    EXPECT_TRUE(recorder().wait_for_bytes(key, 4, generous));
}

// Catches calls that act on a library that is not initialised.
TEST_F(PeltraTest, NothingWorksBeforeInitOrAfterClose)
{
    EXPECT_FALSE(service_init(nullptr, false));
    EXPECT_EQ(channel_open(), 0u);
    EXPECT_FALSE(channel_send("x", 1, 1));
    EXPECT_FALSE(channel_close(1));
    EXPECT_FALSE(is_valid(1));
    EXPECT_FALSE(is_connected(1));
    EXPECT_EQ(service_close(), 0u);
    start_client();
    EXPECT_NE(channel_open(), 0u);
    EXPECT_EQ(service_close(), 1u);
    EXPECT_EQ(channel_open(), 0u);
}

// Catches keys that restart or repeat after the library is closed and initialised again.
TEST_F(PeltraTest, KeysKeepCountingAfterServiceClose)
{
    start_client();
    uint32_t k1 = channel_open();
    uint32_t k2 = channel_open();
    EXPECT_EQ(k2, k1 + 1);
    EXPECT_EQ(service_close(), 2u);
    ASSERT_TRUE(service_init(&peltra_test::callback_recorder::callback, false));
    EXPECT_EQ(channel_open(), k2 + 1);
}

// Catches a missing configuration that fails channel_open or leaves a usable channel.
TEST_F(PeltraTest, MissingConfigurationGivesListedChannelThatNeverConnects)
{
    start_client();
    std::filesystem::remove(cfg_->path());
    peltra::forget_link_config();
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    EXPECT_FALSE(peer_.accept(std::chrono::milliseconds(300)));
    EXPECT_FALSE(is_connected(key));
    EXPECT_TRUE(is_valid(key));
    EXPECT_FALSE(channel_send("x", 1, key));
    EXPECT_EQ(service_get_last_error(), 0u);
}

// Catches a close that touches the other channels or accepts a key no channel has.
TEST_F(PeltraTest, ClosingOneOfTwoLeavesTheOther)
{
    start_client();
    uint32_t a = open_connected();
    uint32_t b = channel_open();
    peltra_test::test_peer second_conn;
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(peer_.accept_to(second_conn));
    ASSERT_TRUE(wait_until([&] { return is_connected(b); }, generous));
    EXPECT_FALSE(channel_close(static_cast<int>(b + 100)));
    EXPECT_TRUE(channel_close(a));
    EXPECT_FALSE(is_valid(a));
    EXPECT_TRUE(is_valid(b));
    EXPECT_TRUE(is_connected(b));
    ASSERT_TRUE(channel_send("still", 5, b));
    EXPECT_EQ(second_conn.read(5), "still");
    EXPECT_FALSE(channel_send("x", 1, a));
}

// Catches a close of the library that leaves channels listed or miscounts them.
TEST_F(PeltraTest, ServiceCloseClosesEveryChannel)
{
    start_client();
    uint32_t keys[] = {channel_open(), channel_open(), channel_open()};
    EXPECT_EQ(service_close(), 3u);
    ASSERT_TRUE(service_init(&peltra_test::callback_recorder::callback, false));
    for (uint32_t k : keys)
        EXPECT_FALSE(is_valid(k));
}

// Catches an empty block refused on an open channel, or a null block taken.
TEST_F(PeltraTest, EmptyBlockIsTakenNullDataIsNot)
{
    start_client();
    uint32_t key = open_connected();
    EXPECT_TRUE(channel_send("", 0, key));
    EXPECT_FALSE(channel_send(nullptr, 4, key));
    EXPECT_FALSE(channel_send(nullptr, 0, key));
    EXPECT_FALSE(channel_send("x", 1, key + 1));
    ASSERT_TRUE(channel_send("after", 5, key));
    EXPECT_EQ(peer_.read(5), "after");
    EXPECT_EQ(service_get_last_error(), 0u);
}

// A receive callback that answers on its own channel, as the interface allows, also while the
// channel is being closed: it waits until the close has begun, then sends and asks after the
// channel.
namespace echo {

std::atomic<bool> received{false};
std::atomic<bool> closing{false};
std::atomic<bool> answered{false};

void callback(const char* data, int length, int key)
{
    if (length <= 0 || answered)
        return;
    received = true;
    while (!closing)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Gives the close time to be under way, so that its wait meets the calls below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    channel_send(data, static_cast<uint32_t>(length), key);
    is_connected(key);
    is_valid(key);
    answered = true;
}

} // namespace echo

enum class close_by
{
    channel,
    service
};

void PrintTo(close_by how, std::ostream* os)
{
    *os << (how == close_by::channel ? "channel_close" : "service_close");
}

class PeltraCloseDeathTest : public ::testing::TestWithParam<close_by>
{
};

// Run in a child process whose alarm ends it, since a close that deadlocks never returns.
// 0 when the close returned and had waited for the callback to finish.
int close_while_callback_sends(close_by how)
{
    ::alarm(60);
    peltra_test::test_peer peer;
    if (!peer.listen())
        return 2;
    peltra_test::temp_config cfg(peltra_test::temp_config::loopback(peer.port()));
    if (!service_init(&echo::callback, false))
        return 3;
    const uint32_t key = channel_open();
    if (key == 0 || !peer.accept() ||
        !wait_until([&] { return is_connected(static_cast<int>(key)); }, generous))
        return 4;
    if (!peer.send_all("ping") || !wait_until([] { return echo::received.load(); }, generous))
        return 5;
    echo::closing = true;
    if (how == close_by::channel) {
        if (!channel_close(static_cast<int>(key)) || is_valid(static_cast<int>(key)))
            return 6;
        service_close();
    } else if (service_close() != 1) {
        return 6;
    }
    return echo::answered ? 0 : 7;
}

// Catches a close that holds the library lock while it joins the channel thread: the callback's
// calls then wait for that lock, and both wait for ever.
TEST_P(PeltraCloseDeathTest, CloseReturnsWhileTheCallbackSends)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(close_while_callback_sends(GetParam())), ::testing::ExitedWithCode(0),
                "");
}

INSTANTIATE_TEST_SUITE_P(Closes, PeltraCloseDeathTest,
                         ::testing::Values(close_by::channel, close_by::service),
                         [](const auto& info) {
                             return info.param == close_by::channel ? "ChannelClose"
                                                                    : "ServiceClose";
                         });

} // namespace
