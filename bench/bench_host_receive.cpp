// One long host message received in pieces of 1 and 16 bytes, each piece parsed as it
// arrives, against the parse of the same message received whole: in pieces of 4096 bytes, the
// most the link library hands over at once, each parsed as it arrives. Messages of 4 KB,
// 16 KB and the longest, 65,535 bytes. The ratio of each split feed to the whole parse must
// stay flat as the message grows: the work per byte received is bounded, however the bytes
// are cut. A parse that went over the kept bytes again on every receive would multiply the
// ratio by the growth in length.
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/protocol_handler.h"
#include "station/host/protocol/tests/handler_fixture.h"

namespace {

using host_test::bytes;

const std::vector<std::int64_t> message_lengths{4096, 16384, 65535};
const std::vector<std::int64_t> piece_lengths{1, 16};
// The most the link library hands over in one receive.
constexpr std::size_t largest_receive = 4096;

using host_test::counting_link;
using host_test::null_target;

// A logged-in handler; the message is one the station skips unread, so its bytes cost only
// the receiving and the framing.
class logged_in_handler
{
  public:
    logged_in_handler()
    {
        handler_.set_listener(&bridge_);
        handler_.enable();
        feed(host_test::login(3), 10);
    }

    // Hands all over in pieces of at most piece bytes, each parsed before the next arrives.
    void feed(const bytes& all, std::size_t piece)
    {
        const char* p = reinterpret_cast<const char*>(all.data());
        for (std::size_t at = 0; at < all.size(); at += piece) {
            const std::size_t n = std::min(piece, all.size() - at);
            handler_.on_data(p + at, std::int32_t(n), 1);
            handler_.process_input();
        }
    }

    std::uint32_t state() const { return handler_.state().state(); }

  private:
    byte_buffer_registry registry_;
    counting_link link_;
    null_target target_;
    acq_bridge bridge_{&target_};
    protocol_handler handler_{&link_};
};

bytes long_message(std::int64_t length)
{
    return host_test::message_with_length(std::uint16_t(length), msg_id::msg_1270,
                                          bytes(std::size_t(length) - 8, 0x5A));
}

void whole_message(benchmark::State& state)
{
    const bytes message = long_message(state.range(0));
    logged_in_handler handler;
    for (auto _ : state)
        handler.feed(message, largest_receive);
    if (handler.state() != 1)
        state.SkipWithError("the message was not parsed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(whole_message)->Name("receive_whole")->ArgsProduct({message_lengths});

void split_message(benchmark::State& state)
{
    const bytes message = long_message(state.range(0));
    logged_in_handler handler;
    for (auto _ : state)
        handler.feed(message, std::size_t(state.range(1)));
    if (handler.state() != 1)
        state.SkipWithError("the message was not parsed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(split_message)
    ->Name("receive")
    ->ArgsProduct({message_lengths, piece_lengths})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        std::cout << "\none message received in pieces: time, time per byte, ratio to the same "
                     "message received whole\n";
        for (std::int64_t piece : piece_lengths) {
            std::cout << std::setw(2) << piece << "-byte receives:";
            for (std::int64_t length : message_lengths) {
                const std::string size = std::to_string(length);
                const double whole = r.nanoseconds("receive_whole/" + size);
                const double split = r.nanoseconds("receive/" + size + "/" + std::to_string(piece));
                if (whole <= 0 || split <= 0)
                    continue;
                std::cout << "  " << size << " B: " << std::fixed << std::setprecision(1)
                          << split / 1000 << " us, " << split / double(length) << " ns/B, ratio "
                          << split / whole << ";";
            }
            std::cout << "\n";
        }
        std::cout << "  received whole:";
        for (std::int64_t length : message_lengths) {
            const double whole = r.nanoseconds("receive_whole/" + std::to_string(length));
            std::cout << "  " << length << " B: " << std::fixed << std::setprecision(2)
                      << whole / 1000 << " us, " << std::setprecision(3) << whole / double(length)
                      << " ns/B;";
        }
        std::cout << "\n";
    });
}
