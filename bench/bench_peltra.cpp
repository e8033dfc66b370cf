// Throughput and round trip of 64-byte messages through a link channel, each against a plain
// blocking TCP socket pair on 127.0.0.1 measured in the same run. The peer is a plain blocking
// thread in both cases, so the difference is the channel: its locks, its thread and its waits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "link/link_config.h"
#include "link/peltra.h"

namespace {

// Each benchmark sets up two plain_peer threads, one reached over a raw socket and one through
// link_client, and times the same work on both within each iteration. The peers and the link
// callback publish byte totals in atomics, and the measuring thread sleeps in wait_for until a
// total reaches its target. Setup order matters: a peer listens from construction, its client
// connects, and then serve accepts. The summed seconds leave as counters and in two globals, from
// which main prints the ratios.
constexpr size_t message = 64;
constexpr int batch = 20000;
constexpr int round_trips = 2000;

using clock_type = std::chrono::steady_clock;

// Leaves sin_port zero so that the kernel picks a free port, then reads the choice back with
// getsockname. The socket already listens on return, so a client can connect before anyone
// accepts.
int listen_loopback(uint16_t& port)
{
    int l = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(l, 4);
    ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return l;
}

int connect_loopback(uint16_t port)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return s;
}

// Turns off Nagle's algorithm, which may hold back a small segment until earlier data is
// acknowledged. The throughput test leaves it on for its plain client, so the kernel may join
// those 64-byte sends.
void no_delay(int s)
{
    int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// A single send may take only part of the data, so this loops over the rest. MSG_NOSIGNAL makes a
// broken connection return false here instead of raising SIGPIPE.
bool send_all(int s, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::send(s, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

void add_and_notify(std::atomic<uint64_t>& counter, uint64_t n)
{
    counter += n;
    counter.notify_all();
}

// wait(v) sleeps only while the counter still holds v, so an add between the load and the wait is
// not missed. A total beyond the target also ends the wait.
void wait_for(std::atomic<uint64_t>& counter, uint64_t target)
{
    for (uint64_t v = counter.load(); v < target; v = counter.load())
        counter.wait(v);
}

// The far end: a plain blocking thread that either counts what it reads or echoes it.
class plain_peer
{
  public:
    explicit plain_peer(bool echo) : echo_(echo) { listener_ = listen_loopback(port_); }
    // The shutdown makes a blocked recv return, which ends loop and lets the join finish. The
    // descriptors are closed only after the join, while no thread can still be using them.
    ~plain_peer()
    {
        ::shutdown(conn_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(conn_);
        ::close(listener_);
    }

    uint16_t port() const { return port_; }
    // Accepts one client, then serves it on its own thread.
    void serve()
    {
        // Blocks until a connection is queued, so the client must already be connecting when serve
        // is called.
        conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        no_delay(conn_);
        // Started after conn_ is set, so loop can read it without a lock.
        thread_ = std::thread([this] { loop(); });
    }
    std::atomic<uint64_t>& received() { return received_; }

  private:
    void loop()
    {
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(conn_, buf, sizeof(buf), 0);
            if (n <= 0)
                return;
            if (echo_ && !send_all(conn_, buf, static_cast<size_t>(n)))
                return;
            // In echo mode the bytes are counted only after they have been sent back.
            add_and_notify(received_, static_cast<uint64_t>(n));
        }
    }

    bool echo_;
    uint16_t port_ = 0;
    int listener_ = -1;
    int conn_ = -1;
    std::atomic<uint64_t> received_{0};
    std::thread thread_;
};

// Not reset between runs, so the round trip derives each target from the current value.
std::atomic<uint64_t> link_received{0};
// When the latest bytes reached the callback: the round trip ends there, as it ends for the
// plain socket when recv returns, so waking the measuring thread afterwards is not counted.
std::atomic<int64_t> link_arrival_ns{0};

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The time is stored before the count, because the count wakes the measuring thread, which then
// reads the time. If a message arrives in pieces, the last piece's time remains.
void on_receive(const char*, int length, int)
{
    link_arrival_ns = now_ns();
    add_and_notify(link_received, static_cast<uint64_t>(length));
}

// A link channel connected to a plain peer, through a configuration file of its own.
class link_client
{
  public:
    explicit link_client(uint16_t port)
    {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / ("bench-peltra-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed on.
        std::ofstream(folder_ / "ethernet_link.cfg") << "127.0.0.1 " << port << "\n";
        peltra::set_link_config_path((folder_ / "ethernet_link.cfg").string());
        peltra::forget_link_config();
        service_init(&on_receive, false);
        key_ = static_cast<int>(channel_open());
    }
    ~link_client()
    {
        // Closes the service before its folder goes. The benchmarks declare the client after the
        // peers, so it is also destroyed before them.
        service_close();
        std::filesystem::remove_all(folder_);
    }
    int key() const { return key_; }
    void wait_connected() const
    {
        while (!is_connected(key_))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

  private:
    std::filesystem::path folder_;
    int key_ = 0;
};

double seconds_since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

struct totals
{
    double plain = 0;
    double link = 0;
};
// Each call of the benchmark function overwrites this, so the last call's sums remain. It stays
// zero when the benchmark is filtered out, and main then skips its line.
totals throughput_seconds;
totals round_trip_seconds;

void BM_Throughput64(benchmark::State& state)
{
    plain_peer plain_sink(false), link_sink(false);
    int plain = connect_loopback(plain_sink.port());
    plain_sink.serve();
    link_client client(link_sink.port());
    link_sink.serve();
    client.wait_connected();
    char msg[message] = {};
    uint64_t plain_target = 0, link_target = 0;
    double plain_s = 0, link_s = 0;
    // The library's own time covers both halves of an iteration, so the separate figures go out as
    // counters.
    for (auto _ : state) {
        auto t0 = clock_type::now();
        for (int i = 0; i < batch; ++i)
            send_all(plain, msg, message);
        // The peer's count runs on across iterations, so the target does too: 20000 x 64 adds
        // 1,280,000 bytes each time, and the third iteration waits for 3,840,000. The clock stops
        // once the peer has read the whole batch, not when the last send returns.
        plain_target += batch * message;
        wait_for(plain_sink.received(), plain_target);
        plain_s += seconds_since(t0);
        t0 = clock_type::now();
        for (int i = 0; i < batch; ++i)
            channel_send(msg, message, client.key());
        link_target += batch * message;
        wait_for(link_sink.received(), link_target);
        link_s += seconds_since(t0);
    }
    ::close(plain);
    state.counters["plain_MBps"] = static_cast<double>(plain_target) / plain_s / 1e6;
    state.counters["link_MBps"] = static_cast<double>(link_target) / link_s / 1e6;
    // Both sides moved the same bytes, so the inverse ratio of times is the ratio of speeds: 2.0 s
    // plain against 2.5 s link gives 0.8.
    state.counters["link_over_plain"] = plain_s / link_s;
    throughput_seconds = {plain_s, link_s};
}
BENCHMARK(BM_Throughput64)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RoundTrip64(benchmark::State& state)
{
    plain_peer plain_echo(true), link_echo(true);
    int plain = connect_loopback(plain_echo.port());
    no_delay(plain);
    plain_echo.serve();
    link_client client(link_echo.port());
    link_echo.serve();
    client.wait_connected();
    char msg[message] = {};
    char back[message];
    double plain_s = 0, link_s = 0;
    uint64_t trips = 0;
    for (auto _ : state) {
        auto t0 = clock_type::now();
        for (int i = 0; i < round_trips; ++i) {
            send_all(plain, msg, message);
            // TCP may deliver the echo in pieces, so this reads until all 64 bytes are back.
            for (size_t got = 0; got < message;) {
                ssize_t n = ::recv(plain, back + got, message - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
        }
        plain_s += seconds_since(t0);
        for (int i = 0; i < round_trips; ++i) {
            // Read before sending, since the echo could be counted before channel_send returns.
            // With one message in flight, 64 more bytes mean that this one is back.
            uint64_t target = link_received.load() + message;
            int64_t sent_ns = now_ns();
            channel_send(msg, message, client.key());
            wait_for(link_received, target);
            link_s += static_cast<double>(link_arrival_ns.load() - sent_ns) * 1e-9;
        }
        trips += round_trips;
    }
    ::close(plain);
    state.counters["plain_us"] = plain_s / static_cast<double>(trips) * 1e6;
    state.counters["link_us"] = link_s / static_cast<double>(trips) * 1e6;
    // Here link time is divided by plain time, the reverse of the throughput ratio, so lower is
    // better.
    state.counters["link_over_plain"] = link_s / plain_s;
    round_trip_seconds = {plain_s, link_s};
}
BENCHMARK(BM_RoundTrip64)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The check also avoids dividing by zero when this benchmark did not run.
    if (throughput_seconds.link > 0)
        std::printf("link throughput / plain socket: %.2f (aim: at least 0.8)\n",
                    throughput_seconds.plain / throughput_seconds.link);
    if (round_trip_seconds.plain > 0)
        std::printf("link round trip / plain socket: %.2f (aim: under 1.5)\n",
                    round_trip_seconds.link / round_trip_seconds.plain);
    return 0;
}
