#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/net_event.h"
#include "platform/net/socket_ops.h"
#include "platform/net/wsa_error.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t generous_ms = 10000;

uint32_t wait_one(net::net_event& ev, uint32_t timeout_ms)
{
    net::net_event* list[] = {&ev};
    return net::net_event::wait_any(list, timeout_ms);
}

// Catches a wait that reports a later event when an earlier one is ready too.
TEST(NetEventTest, LowestReadyIndexWins)
{
    net::net_event a, b, c;
    ASSERT_EQ(a.create(), 0);
    ASSERT_EQ(b.create(), 0);
    ASSERT_EQ(c.create(), 0);
    ASSERT_EQ(c.set(), 0);
    ASSERT_EQ(b.set(), 0);
    net::net_event* list[] = {&a, &b, &c};
    EXPECT_EQ(net::net_event::wait_any(list, generous_ms), 1u);
}

// Catches an event that clears itself when waited on (it must be manual-reset) or that a
// reset does not clear.
TEST(NetEventTest, StaysSetUntilReset)
{
    net::net_event ev;
    ASSERT_EQ(ev.create(), 0);
    EXPECT_FALSE(ev.is_set());
    EXPECT_EQ(wait_one(ev, 0), net::wait_timeout);
    ASSERT_EQ(ev.set(), 0);
    ASSERT_EQ(ev.set(), 0);
    EXPECT_EQ(wait_one(ev, generous_ms), 0u);
    EXPECT_EQ(wait_one(ev, generous_ms), 0u);
    EXPECT_TRUE(ev.is_set());
    ASSERT_EQ(ev.reset(), 0);
    EXPECT_FALSE(ev.is_set());
    EXPECT_EQ(wait_one(ev, 20), net::wait_timeout);
}

// Catches a wait that returns before a set from another thread, or misses it.
TEST(NetEventTest, WakesOnSetFromAnotherThread)
{
    net::net_event ev;
    ASSERT_EQ(ev.create(), 0);
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        ev.set();
    });
    EXPECT_EQ(wait_one(ev, net::wait_infinite), 0u);
    setter.join();
}

// Catches operations on an event that was never created reporting success.
TEST(NetEventTest, UncreatedEventFails)
{
    net::net_event ev;
    EXPECT_EQ(ev.set(), net::wsa_invalid_handle);
    EXPECT_EQ(ev.reset(), net::wsa_invalid_handle);
    EXPECT_EQ(ev.close(), net::wsa_invalid_handle);
    EXPECT_EQ(wait_one(ev, 0), net::wait_failed);
    ASSERT_EQ(ev.create(), 0);
    EXPECT_EQ(ev.close(), 0);
    EXPECT_FALSE(ev.valid());
}

// A listener on 127.0.0.1, port 0, and helpers to make connected pairs.
class NetSocketTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        int err = 0;
        listener_ = net::tcp_socket(err);
        ASSERT_EQ(err, 0);
        ASSERT_EQ(net::bind(listener_, net::loopback_address(0)), 0);
        ASSERT_EQ(net::listen(listener_, 5), 0);
        address_ = net::local_address(listener_);
        ASSERT_NE(address_.port, 0);
    }

    // Connects a client and accepts it; both ends non-blocking.
    void connect_pair(net::unique_fd& client, net::unique_fd& server)
    {
        int err = 0;
        client = net::tcp_socket(err);
        ASSERT_EQ(err, 0);
        int rc = net::connect(client, address_);
        ASSERT_TRUE(rc == 0 || rc == net::wsa_ewouldblock) << rc;
        net::net_event ev;
        ASSERT_EQ(ev.create(), 0);
        ASSERT_EQ(ev.select(listener_.get(), net::fd_accept), 0);
        ASSERT_EQ(wait_one(ev, generous_ms), 0u);
        server = net::accept(listener_, err);
        ASSERT_EQ(err, 0);
        ASSERT_EQ(ev.select(client.get(), net::fd_connect), 0);
        ASSERT_EQ(wait_one(ev, generous_ms), 0u);
        net::network_events ne;
        ASSERT_EQ(ev.enumerate(ne), 0);
        ASSERT_TRUE(ne.events & net::fd_connect);
        ASSERT_EQ(ne.error_code[net::fd_connect_bit], 0);
    }

    net::unique_fd listener_;
    net::socket_address address_;
};

// Catches bytes lost at the peer's close, chunks larger than one receive, and a close that is
// reported before the bytes are taken or more than once (a loop would spin on it).
TEST_F(NetSocketTest, BytesArriveInChunksThenOneCloseMark)
{
    net::unique_fd client, server;
    connect_pair(client, server);
    std::string sent(5000, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7);
    ASSERT_EQ(net::send(client, sent.data(), sent.size()), 5000);
    client.reset();

    net::net_event ev;
    ASSERT_EQ(ev.create(), 0);
    ASSERT_EQ(ev.select(server.get(), net::fd_read | net::fd_close), 0);
    std::string got;
    std::vector<long> chunks;
    int closes = 0;
    long after_close = -1;
    while (closes == 0) {
        ASSERT_EQ(wait_one(ev, generous_ms), 0u);
        net::network_events ne;
        ASSERT_EQ(ev.enumerate(ne), 0);
        if (ne.events & net::fd_read) {
            char buf[4096];
            long n = net::recv(server, buf, sizeof(buf));
            ASSERT_GT(n, 0);
            chunks.push_back(n);
            got.append(buf, static_cast<size_t>(n));
        }
        if (ne.events & net::fd_close) {
            ++closes;
            EXPECT_EQ(ne.error_code[net::fd_close_bit], 0);
            char buf[16];
            after_close = net::recv(server, buf, sizeof(buf));
        }
    }
    EXPECT_EQ(got, sent);
    for (long n : chunks)
        EXPECT_LE(n, 4096);
    EXPECT_EQ(after_close, 0);
    EXPECT_EQ(wait_one(ev, 50), net::wait_timeout);
}

// Catches a refused connect that counts as connected.
TEST_F(NetSocketTest, RefusedConnectReportsRefusal)
{
    net::socket_address closed = address_;
    listener_.reset();
    int err = 0;
    net::unique_fd s = net::tcp_socket(err);
    int rc = net::connect(s, closed);
    if (rc == net::wsa_ewouldblock) {
        net::net_event ev;
        ASSERT_EQ(ev.create(), 0);
        ASSERT_EQ(ev.select(s.get(), net::fd_connect), 0);
        ASSERT_EQ(wait_one(ev, generous_ms), 0u);
        net::network_events ne;
        ASSERT_EQ(ev.enumerate(ne), 0);
        ASSERT_TRUE(ne.events & net::fd_connect);
        rc = ne.error_code[net::fd_connect_bit];
        EXPECT_EQ(wait_one(ev, 20), net::wait_timeout);
    }
    EXPECT_EQ(rc, net::wsa_econnrefused);
}

struct bad_destination
{
    const char* name;
    uint32_t address;
    uint16_t port;
};

class NetBadDestinationTest : public ::testing::TestWithParam<bad_destination>
{
};

// Catches a connect to 0.0.0.0 or port 0 that reaches a local listener or retries as a refusal.
TEST_P(NetBadDestinationTest, IsRefusedAsUnavailable)
{
    int err = 0;
    net::unique_fd s = net::tcp_socket(err);
    net::socket_address to = net::loopback_address(GetParam().port);
    if (GetParam().address == 0)
        to.address = 0;
    EXPECT_EQ(net::connect(s, to), net::wsa_eaddrnotavail);
}

INSTANTIATE_TEST_SUITE_P(Destinations, NetBadDestinationTest,
                         ::testing::Values(bad_destination{"AnyAddress", 0, 4000},
                                           bad_destination{"PortZero", 1, 0},
                                           bad_destination{"Both", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a connect that cannot be stopped while the peer never completes it: the wait that
// holds the stop event must end as soon as the stop is set.
TEST_F(NetSocketTest, ConnectToPeerThatNeverAcceptsEndsOnStop)
{
    int err = 0;
    net::unique_fd full = net::tcp_socket(err);
    ASSERT_EQ(net::bind(full, net::loopback_address(0)), 0);
    ASSERT_EQ(net::listen(full, 0), 0);
    net::socket_address to = net::local_address(full);
    // Fill the accept queue; later handshakes are then dropped and stay under way.
    std::vector<net::unique_fd> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(net::tcp_socket(err));
        net::connect(fillers.back(), to);
    }
    std::this_thread::sleep_for(50ms);
    net::unique_fd s = net::tcp_socket(err);
    ASSERT_EQ(net::connect(s, to), net::wsa_ewouldblock);
    net::net_event stop, sock;
    ASSERT_EQ(stop.create(), 0);
    ASSERT_EQ(sock.create(), 0);
    ASSERT_EQ(sock.select(s.get(), net::fd_connect), 0);
    std::atomic<uint32_t> result{net::wait_failed};
    std::thread waiter([&] {
        net::net_event* list[] = {&stop, &sock};
        result = net::net_event::wait_any(list, net::wait_infinite);
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(result.load(), net::wait_failed) << "the connect completed or failed by itself";
    auto asked = std::chrono::steady_clock::now();
    stop.set();
    waiter.join();
    EXPECT_EQ(result.load(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
}

// Catches a full send buffer that is reported writable (a sender would spin) or a socket that
// never reports writable again once the peer reads.
TEST_F(NetSocketTest, WriteIsReportedOnceTheFullBufferDrains)
{
    net::unique_fd client, server;
    connect_pair(client, server);
    std::string block(65536, 'x');
    long total = 0;
    for (;;) {
        long n = net::send(client, block.data(), block.size());
        if (n < 0) {
            ASSERT_EQ(n, -net::wsa_ewouldblock);
            break;
        }
        total += n;
    }
    net::net_event ev;
    ASSERT_EQ(ev.create(), 0);
    ASSERT_EQ(ev.select(client.get(), net::fd_read | net::fd_close | net::fd_write), 0);
    EXPECT_EQ(wait_one(ev, 50), net::wait_timeout);

    net::net_event rd;
    ASSERT_EQ(rd.create(), 0);
    ASSERT_EQ(rd.select(server.get(), net::fd_read), 0);
    std::vector<char> buf(65536);
    long drained = 0;
    while (drained < total) {
        ASSERT_EQ(wait_one(rd, generous_ms), 0u);
        long n = net::recv(server, buf.data(), buf.size());
        if (n > 0)
            drained += n;
    }
    ASSERT_EQ(wait_one(ev, generous_ms), 0u);
    net::network_events ne;
    ASSERT_EQ(ev.enumerate(ne), 0);
    EXPECT_TRUE(ne.events & net::fd_write);
    EXPECT_EQ(wait_one(ev, 20), net::wait_timeout);
}

} // namespace
