#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/peltra.h"
#include "station/host/binding/callback_object.h"
#include "station/host/binding/comm_controller.h"
#include "station/host/binding/proxy_comm_controller.h"
#include "station/host/binding/tests/exe_link_config.h"
#include "station/host/binding/tests/wait_for.h"

namespace {

using namespace std::chrono_literals;
using host_test::wait_for;

// A host stand-in: listens on 127.0.0.1 at a free port and accepts one connection.
class loopback_host
{
  public:
    loopback_host()
    {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_fd_, 1);
        socklen_t n = sizeof a;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~loopback_host()
    {
        if (peer_fd_ >= 0)
            ::close(peer_fd_);
        ::close(listen_fd_);
    }
    loopback_host(const loopback_host&) = delete;
    loopback_host& operator=(const loopback_host&) = delete;

    std::uint16_t port() const { return port_; }
    void accept() { peer_fd_ = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC); }
    bool send(const std::string& s)
    {
        return ::send(peer_fd_, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }
    std::string receive(std::size_t n)
    {
        std::string out;
        char buf[256];
        while (out.size() < n) {
            ssize_t got = ::recv(peer_fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0)
                break;
            out.append(buf, std::size_t(got));
        }
        return out;
    }

  private:
    int listen_fd_ = -1;
    int peer_fd_ = -1;
    std::uint16_t port_ = 0;
};

class recording_receiver : public callback_object
{
  public:
    void on_data(const char* data, std::int32_t length, std::uint32_t key) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.append(data, std::size_t(length));
        key_ = key;
        ++calls_;
        if (slow_)
            std::this_thread::sleep_for(1ms);
    }
    std::string bytes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    int calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::uint32_t key()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return key_;
    }
    std::atomic<bool> slow_{false};

  private:
    std::mutex mutex_;
    std::string bytes_;
    std::uint32_t key_ = 0;
    int calls_ = 0;
};

void dummy_callback(const char*, int, int) {}

class CommControllerTest : public ::testing::Test
{
  protected:
    comm_controller_global global_;
    proxy_comm_controller link_;
    recording_receiver receiver_;
};

// Catches a second open that initialises the library again (and so fails or leaks a channel).
TEST_F(CommControllerTest, SecondOpenAnswersTrueWithoutInitialisingAgain)
{
    host_test::exe_link_config cfg("");
    ASSERT_TRUE(link_.open());
    const std::uint32_t key = link_.channel_key();
    EXPECT_NE(key, 0u);
    EXPECT_TRUE(link_.open());
    EXPECT_EQ(link_.channel_key(), key);
    // The library is still initialised by the first open.
    EXPECT_FALSE(service_init(&dummy_callback, false));
    link_.close();
}

// Catches a close of a never-opened binding that shuts the library down under someone else.
TEST_F(CommControllerTest, CloseOfUnopenedBindingLeavesLibraryAlone)
{
    ASSERT_TRUE(service_init(&dummy_callback, false));
    const std::uint32_t other = channel_open();
    ASSERT_NE(other, 0u);
    link_.close();
    EXPECT_TRUE(is_valid(int(other)));
    EXPECT_EQ(service_close(), 1u);
}

// Catches a binding that still reports a connection or sends through the library after close.
TEST_F(CommControllerTest, AfterCloseIsDisconnectedAndRefusesToSend)
{
    loopback_host host;
    host_test::exe_link_config cfg(host_test::exe_link_config::loopback(host.port()));
    ASSERT_TRUE(link_.open());
    host.accept();
    ASSERT_TRUE(wait_for([&] { return link_.is_connected(); }));
    const std::uint32_t key = link_.channel_key();
    link_.close();
    EXPECT_FALSE(link_.is_connected());
    EXPECT_FALSE(link_.send("x", 1, key));
    EXPECT_EQ(link_.channel_key(), 0u);
    // Closed for good: the library can be initialised again by anyone.
    EXPECT_TRUE(service_init(&dummy_callback, false));
    service_close();
}

// Catches received bytes not reaching the receiver, or sent bytes not reaching the host.
TEST_F(CommControllerTest, MovesBytesBothWaysOverLoopback)
{
    loopback_host host;
    host_test::exe_link_config cfg(host_test::exe_link_config::loopback(host.port()));
    link_.set_receiver(&receiver_);
    ASSERT_TRUE(link_.open());
    host.accept();
    ASSERT_TRUE(wait_for([&] { return link_.is_connected(); }));
    ASSERT_TRUE(host.send("station?"));
    ASSERT_TRUE(wait_for([&] { return receiver_.bytes() == "station?"; }));
    EXPECT_EQ(receiver_.key(), link_.channel_key());
    EXPECT_TRUE(link_.send("host!", 5, link_.channel_key()));
    EXPECT_EQ(host.receive(5), "host!");
    link_.clear_receiver(&receiver_);
    link_.close();
}

// Catches a chunk handed to a receiver that was cleared (or never set).
TEST_F(CommControllerTest, ChunkWithoutReceiverIsDropped)
{
    comm_controller::on_receive("abc", 3, 1);
    link_.set_receiver(&receiver_);
    comm_controller::on_receive("de", 2, 7);
    link_.clear_receiver(nullptr);
    comm_controller::on_receive("fg", 2, 7);
    EXPECT_EQ(receiver_.bytes(), "de");
    EXPECT_EQ(receiver_.key(), 7u);
}

// Catches an open that fails (or a link that claims a connection) without a configuration.
TEST_F(CommControllerTest, OpenSucceedsWithoutConfigurationAndStaysDisconnected)
{
    host_test::exe_link_config lock_only("");
    std::filesystem::remove(host_test::exe_link_config::folder() / "ethernet_link.cfg");
    ASSERT_TRUE(link_.open());
    EXPECT_NE(link_.channel_key(), 0u);
    EXPECT_FALSE(wait_for([&] { return link_.is_connected(); }, 300ms));
    link_.close();
}

// Catches a close that holds the binding's lock while the library stops the channel thread,
// which deadlocks against a receive callback waiting for that lock.
TEST_F(CommControllerTest, CloseWhileChunksArriveDoesNotDeadlock)
{
    loopback_host host;
    host_test::exe_link_config cfg(host_test::exe_link_config::loopback(host.port()));
    receiver_.slow_ = true;
    link_.set_receiver(&receiver_);
    ASSERT_TRUE(link_.open());
    host.accept();
    ASSERT_TRUE(wait_for([&] { return link_.is_connected(); }));
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        while (flooding && host.send(std::string(64, 'z')))
            std::this_thread::sleep_for(100us);
    });
    ASSERT_TRUE(wait_for([&] { return receiver_.calls() > 3; }));
    auto closed = std::async(std::launch::async, [&] { link_.close(); });
    EXPECT_EQ(closed.wait_for(20s), std::future_status::ready);
    flooding = false;
    flood.join();
    link_.clear_receiver(&receiver_);
}

} // namespace
