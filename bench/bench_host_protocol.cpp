// The host protocol's receive and send paths against the stream library's bare encode and
// decode of the same bytes: a mixed stream of host messages parsed and dispatched by the
// protocol handler, and a served report composed and handed to the link.
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/protocol_handler.h"
#include "station/host/protocol/tests/handler_fixture.h"
#include "streams/network_instream.h"
#include "streams/network_outstream.h"
#include "streams/stipple_inbuf.h"
#include "streams/stipple_outbuf.h"

namespace {

using host_test::bytes;
using host_test::put16;
using host_test::put32;

// Two pairs of benchmarks do the same work twice, once through protocol_handler and once through
// the stream classes alone. For receiving, mixed_block builds one block of messages that
// parse_and_dispatch feeds to a handler already in acquisition and bare_decode reads field by
// field. For sending, report_send and bare_encode each produce one report per iteration. All four
// count messages as items, so print_ratio can divide their rates; it finds them by the names given
// at registration.
constexpr int messages_per_block = 4 * 64;

using host_test::counting_link;
using host_test::null_target;

// Writes the 8-byte header. The total counts the header itself, so a login with one 16-bit field
// has 10, and a wrong total would throw off the framing of what follows.
void header(bytes& b, std::uint16_t total, std::uint16_t id)
{
    put16(b, total);
    put16(b, 3);
    put16(b, 0);
    put16(b, id);
}

// A session in acquisition, then blocks of image requests, display requests, link checks
// and position samples.
bytes session_start()
{
    bytes b;
    header(b, 10, msg_id::login);
    put16(b, 3);
    header(b, 8, msg_id::ready);
    header(b, 10, msg_id::start_acquisition);
    put16(b, 'A');
    return b;
}

bytes mixed_block()
{
    bytes b;
    for (std::uint32_t i = 0; i < messages_per_block / 4; ++i) {
        // The four messages take 22 + 12 + 8 + 13 = 55 bytes, so the 64 rounds make a block of
        // 3520 bytes. A change to a field here needs the same change in its total and in
        // bare_decode.
        header(b, 22, msg_id::image_request);
        put32(b, i);
        put32(b, 1000 + i);
        put16(b, 384);
        put16(b, std::uint16_t(i & 1));
        put16(b, 0);
        header(b, 12, msg_id::display_request);
        put32(b, i);
        header(b, 8, msg_id::keep_alive_reply);
        header(b, 13, msg_id::position_sync);
        put32(b, i);
        b.push_back(0);
    }
    return b;
}

void parse_and_dispatch(benchmark::State& state)
{
    byte_buffer_registry registry;
    counting_link link;
    null_target target;
    acq_bridge bridge(&target);
    protocol_handler handler(&link);
    handler.set_listener(&bridge);
    handler.enable();
    const bytes start = session_start();
    // The session is opened once, outside the timed loop, so the blocks meet a handler that has
    // already been logged in and started.
    handler.on_data(reinterpret_cast<const char*>(start.data()), std::int32_t(start.size()), 1);
    handler.process_input();
    const bytes block = mixed_block();
    for (auto _ : state) {
        // Chunks of at most 4096 bytes, as the link library delivers them.
        for (std::size_t at = 0; at < block.size(); at += 4096) {
            // At 3520 bytes a block fits in one chunk, so this loop runs once; a block of 5000
            // bytes would go in as 4096 and 904.
            const std::size_t n = std::min<std::size_t>(4096, block.size() - at);
            handler.on_data(reinterpret_cast<const char*>(block.data() + at), std::int32_t(n), 1);
        }
        handler.process_input();
    }
    benchmark::DoNotOptimize(link.sent_bytes);
    state.SetItemsProcessed(state.iterations() * messages_per_block);
}
BENCHMARK(parse_and_dispatch)->Name("handler_parse_dispatch");

// The same bytes decoded field by field through the stream library alone.
void bare_decode(benchmark::State& state)
{
    const bytes block = mixed_block();
    std::uint64_t sum = 0;
    for (auto _ : state) {
        stipple_inbuf buf;
        buf.add(block.data(), block.size());
        network_instream in(buf);
        // Eight bytes are one header; with fewer left, the block is finished.
        while (buf.remainder() >= 8) {
            unsigned short total = 0, session = 0, reserved = 0, id = 0;
            in >> total >> session >> reserved >> id;
            unsigned long u = 0;
            long l = 0;
            unsigned short s = 0;
            bool flag = false;
            // The total is read but not used to skip ahead, so each case must take exactly its
            // message's payload: 14, 4 and 5 bytes. One field too few would make the next header
            // start in the wrong place.
            switch (id) {
            case msg_id::image_request:
                in >> u >> l >> s >> s >> s;
                break;
            case msg_id::display_request:
                in >> u;
                break;
            case msg_id::position_sync:
                in >> u >> flag;
                break;
            // The link check reply ends with its header, so there is nothing more to read.
            default:
                break;
            }
            // Summing the decoded values gives them a use, so the compiler cannot drop the
            // decoding.
            sum += u + std::uint64_t(l) + s + flag;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * messages_per_block);
}
BENCHMARK(bare_decode)->Name("streams_bare_decode");

void report_send(benchmark::State& state)
{
    byte_buffer_registry registry;
    counting_link link;
    protocol_handler handler(&link);
    std::uint32_t id = 0;
    for (auto _ : state) {
        // A new id each time makes every report differ from the one before.
        ++id;
        handler.report_served(id, std::int32_t(id));
    }
    benchmark::DoNotOptimize(link.sent_bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(report_send)->Name("handler_report_send");

// The same 16 bytes written through the stream library alone.
void bare_encode(benchmark::State& state)
{
    std::uint64_t sum = 0;
    std::uint32_t id = 0;
    for (auto _ : state) {
        // The buffer is allocated anew in every iteration, so its cost is part of the bare figure.
        // Four 16-bit and two 32-bit fields fill its 16 bytes exactly.
        std::vector<unsigned char> buffer(16, 0);
        stipple_outbuf out;
        out.add(buffer.data(), buffer.size());
        network_outstream net(out);
        ++id;
        net << static_cast<unsigned short>(16) << static_cast<unsigned short>(3)
            << static_cast<unsigned short>(0) << static_cast<unsigned short>(msg_id::image_served)
            << static_cast<unsigned long>(id) << static_cast<long>(id);
        // Reading the last byte makes the result depend on the encoded message.
        sum += buffer[15];
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bare_encode)->Name("streams_bare_encode");

// Keeps each benchmark's rate so the ratios can be printed last.

void print_ratio(const ratio_reporter& r, const std::string& ours, const std::string& reference,
                 const std::string& what)
{
    const double a = r.counter(ours, "items_per_second");
    const double b = r.counter(reference, "items_per_second");
    // Prints nothing when either benchmark has no rate, for instance when a filter left it out.
    if (a <= 0 || b <= 0)
        return;
    // The ratio is reference over ours, so it tells how many times slower the handler is: 2
    // million per second against 3 million gives 1.5.
    std::cout << what << ": " << a << " per second; bare streams: " << b << " per second; ratio "
              << b / a << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        // These names must match the Name() strings above, or the line is silently missing.
        print_ratio(r, "handler_parse_dispatch", "streams_bare_decode",
                    "host messages parsed and dispatched");
        print_ratio(r, "handler_report_send", "streams_bare_encode", "reports sent");
    });
}
