#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/cch.h"
#include "link/peltra.h"
#include "link/tests/link_fixture.h"
#include "platform/net/net_event.h"

namespace {

using namespace std::chrono_literals;
using peltra_test::generous;
using peltra_test::wait_until;

class ClientChannelTest : public peltra_test::LinkTest
{
  protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        start_client();
    }
};

double process_cpu_seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Catches blocks lost, reordered or sent to nowhere while the peer refuses, and a refused
// connect that counts as connected.
TEST_F(ClientChannelTest, RefusedThenConnectedDeliversQueuedBlocksInOrder)
{
    peer_.close_listener();
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    ASSERT_TRUE(wait_until([&] { return channel_send("one", 3, key); }, generous));
    ASSERT_TRUE(channel_send("two", 3, key));
    ASSERT_TRUE(channel_send("three", 5, key));
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(is_connected(key));
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(peer_.listen(port_));
    ASSERT_TRUE(peer_.accept());
    EXPECT_EQ(peer_.read(11), "onetwothree");
    EXPECT_TRUE(wait_until([&] { return is_connected(key); }, generous));
}

// Catches a channel that does not come back after the peer closes, or that sends later
// blocks into the dead connection.
TEST_F(ClientChannelTest, ReconnectsAfterPeerCloses)
{
    uint32_t key = open_connected();
    ASSERT_TRUE(channel_send("first", 5, key));
    EXPECT_EQ(peer_.read(5), "first");
    peer_.close_connection();
    ASSERT_TRUE(recorder().wait_for_close_marks(key, 1, generous));
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(wait_until([&] { return is_connected(key); }, generous));
    ASSERT_TRUE(channel_send("second", 6, key));
    EXPECT_EQ(peer_.read(6), "second");
    EXPECT_EQ(recorder().close_marks(key), 1);
}

// Catches bytes beyond one receive lost at the peer's close, chunks over 4096 bytes, callbacks
// on the caller's thread, and a close mark missing or repeated.
TEST_F(ClientChannelTest, PeerBytesArriveInChunksThenOneCloseMark)
{
    uint32_t key = open_connected();
    std::string sent = peltra_test::numbered_block(7, 4992);
    ASSERT_EQ(sent.size(), 5000u);
    ASSERT_TRUE(peer_.send_all(sent));
    peer_.close_connection();
    ASSERT_TRUE(recorder().wait_for_close_marks(key, 1, generous));
    EXPECT_EQ(recorder().bytes(key), sent);
    std::vector<int> chunks = recorder().chunks(key);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back(), 0);
    for (int n : chunks)
        EXPECT_LE(n, 4096);
    EXPECT_NE(recorder().last_thread(), std::this_thread::get_id());
    EXPECT_EQ(recorder().close_marks(key), 1);
}

// Catches a station that loses, truncates or reorders blocks when the peer stops reading
// and the socket buffer fills, or that spins while it waits for the socket to drain.
TEST_F(ClientChannelTest, PeerThatStopsReadingLosesNothingAndCostsNoCpu)
{
    uint32_t key = open_connected();
    std::string expected;
    for (uint32_t seq = 0; seq < 4000; ++seq) {
        std::string b = peltra_test::numbered_block(seq, 4000 + seq % 97);
        ASSERT_TRUE(channel_send(b.data(), static_cast<uint32_t>(b.size()), key));
        expected += b;
    }
    double cpu_before = process_cpu_seconds();
    auto wall_before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    double cpu = process_cpu_seconds() - cpu_before;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    EXPECT_LT(cpu, wall / 2) << "the channel thread spins while the peer does not read";
    std::string got = peer_.read(expected.size());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// Catches the rest of a half-sent block opening the next connection mid-message, and whole
// unsent blocks lost or reordered when the connection is replaced.
TEST_F(ClientChannelTest, HalfSentBlockIsDroppedWhenConnectionIsReplaced)
{
    uint32_t key = open_connected();
    constexpr uint32_t blocks = 24;
    for (uint32_t seq = 0; seq < blocks; ++seq) {
        std::string b = peltra_test::numbered_block(seq, 1 << 20);
        ASSERT_TRUE(channel_send(b.data(), static_cast<uint32_t>(b.size()), key));
    }
    peer_.read(100000);
    peer_.close_connection();
    ASSERT_TRUE(peer_.accept());
    std::string stream;
    std::vector<uint32_t> seqs;
    ASSERT_TRUE(wait_until(
        [&] {
            stream += peer_.read(1 << 24, 200ms);
            seqs.clear();
            return peltra_test::parse_blocks(stream, seqs) && !seqs.empty() &&
                   seqs.back() == blocks - 1;
        },
        generous));
    for (size_t i = 1; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
}

enum class close_situation
{
    refused,
    never_accepting,
    connected,
};

struct close_case
{
    const char* name;
    close_situation situation;
};

class ClientCloseTest : public peltra_test::LinkTest,
                        public ::testing::WithParamInterface<close_case>
{
};

// Catches a close that waits out a connect or a wait it cannot interrupt: each must end within
// the join limit, with the thread gone.
TEST_P(ClientCloseTest, CloseReturnsPromptly)
{
    int err = 0;
    net::unique_fd full = net::tcp_socket(err);
    std::vector<net::unique_fd> fillers;
    switch (GetParam().situation) {
    case close_situation::refused:
        port_ = peltra_test::free_port();
        break;
    case close_situation::never_accepting: {
        // A listener whose accept queue is full drops further handshakes, so a connect stays
        // under way until it is stopped.
        ASSERT_EQ(net::bind(full, net::loopback_address(0)), 0);
        ASSERT_EQ(net::listen(full, 0), 0);
        port_ = net::net_to_host16(net::local_address(full).port);
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(net::tcp_socket(err));
            net::connect(fillers.back(), net::loopback_address(port_));
        }
        break;
    }
    case close_situation::connected:
        ASSERT_TRUE(peer_.listen());
        port_ = peer_.port();
        break;
    }
    cfg_ = std::make_unique<peltra_test::temp_config>(peltra_test::temp_config::loopback(port_));
    ASSERT_TRUE(service_init(&peltra_test::callback_recorder::callback, false));
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    if (GetParam().situation == close_situation::connected) {
        ASSERT_TRUE(peer_.accept());
        ASSERT_TRUE(wait_until([&] { return is_connected(key); }, generous));
    } else {
        ASSERT_TRUE(wait_until([&] { return channel_send("x", 1, key); }, generous));
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(is_connected(key));
    }
    auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(channel_close(key));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_FALSE(is_valid(key));
}

INSTANTIATE_TEST_SUITE_P(Situations, ClientCloseTest,
                         ::testing::Values(close_case{"Refused", close_situation::refused},
                                           close_case{"NeverAccepting",
                                                      close_situation::never_accepting},
                                           close_case{"Connected", close_situation::connected}),
                         [](const auto& info) { return std::string(info.param.name); });

struct bad_peer
{
    const char* name;
    const char* config;
};

class ClientBadPeerTest : public peltra_test::LinkTest,
                          public ::testing::WithParamInterface<bad_peer>
{
};

// Catches a destination of 0.0.0.0 or port 0 that reaches a local listener or retries for
// ever as a refusal: the channel's thread must end, leaving it listed and unconnected.
TEST_P(ClientBadPeerTest, EndsTheChannelThread)
{
    ASSERT_TRUE(peer_.listen());
    std::string text = GetParam().config;
    if (text.find('%') != std::string::npos)
        text.replace(text.find('%'), 1, std::to_string(peer_.port()));
    cfg_ = std::make_unique<peltra_test::temp_config>(text);
    ASSERT_TRUE(service_init(&peltra_test::callback_recorder::callback, false));
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    EXPECT_FALSE(peer_.accept(300ms));
    EXPECT_TRUE(wait_until([&] { return !channel_send("x", 1, key); }, generous));
    EXPECT_FALSE(is_connected(key));
    EXPECT_TRUE(is_valid(key));
}

INSTANTIATE_TEST_SUITE_P(Destinations, ClientBadPeerTest,
                         ::testing::Values(bad_peer{"AnyAddress", "0.0.0.0 %"},
                                           bad_peer{"InvalidAddress", "127.0.0.1;x %"},
                                           bad_peer{"PortZero", "127.0.0.1 0"},
                                           bad_peer{"NoPort", "127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
