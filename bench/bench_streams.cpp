// Writing and reading a typical host message (8-byte header, a position, a
// length, an id and a flag) through network_outstream over a stipple_outbuf and
// back through network_instream over a stipple_inbuf, beside a plain
// memcpy-and-byteswap of the same bytes in the same run.
#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "streams/network_instream.h"
#include "streams/network_outstream.h"
#include "streams/stipple_inbuf.h"
#include "streams/stipple_outbuf.h"

namespace {

// Two benchmarks encode the same sample message into a 64-byte array and decode it again, one
// through the network streams and the other with memcpy and byte swaps. Both follow one field
// order, which writing and reading must share. The reporter keeps each time under its registered
// name, and main divides the two.
constexpr unsigned short message_length = 21;

// The fields take 4 x 2 + 3 x 4 + 1 = 21 bytes on the wire, but the struct itself is padded, so
// both benchmarks move it field by field.
struct fields
{
    unsigned short total;
    unsigned short session;
    unsigned short reserved;
    unsigned short id;
    int position;
    unsigned int length;
    unsigned int request;
    unsigned char flag;
};

// Position and request change with n, so successive messages differ.
fields sample(unsigned int n)
{
    return {message_length, 1, 0, 0x1630, static_cast<int>(n), 384, n, 1};
}

void bench_streams(benchmark::State& state)
{
    std::array<unsigned char, 64> memory{};
    stipple_outbuf out;
    stipple_inbuf in;
    network_outstream net_out;
    network_instream net_in;
    unsigned int n = 0;
    for (auto _ : state) {
        const fields f = sample(++n);
        // The stream and buffer objects are reused, so each round clears them and starts again at
        // the front of memory.
        out.clear();
        out.add(memory.data(), memory.size());
        net_out.set_stream(out);
        net_out << f.total << f.session << f.reserved << f.id << f.position << f.length << f.request
                << f.flag;
        in.clear();
        // Passes on only what was written: with 43 of the 64 bytes left over, the reader gets 21.
        in.add(memory.data(), memory.size() - out.remainder());
        net_in.set_stream(in);
        fields r{};
        net_in >> r.total >> r.session >> r.reserved >> r.id >> r.position >> r.length >>
            r.request >> r.flag;
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

// The type of value sets how many bytes are written, so callers pass exact widths. memcpy works at
// any alignment, and the result is where the next field goes.
template <typename T> unsigned char* put(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof value);
    return p + sizeof value;
}

template <typename T> const unsigned char* take(const unsigned char* p, T& value)
{
    std::memcpy(&value, p, sizeof value);
    return p + sizeof value;
}

void bench_memcpy_byteswap(benchmark::State& state)
{
    std::array<unsigned char, 64> memory{};
    unsigned int n = 0;
    for (auto _ : state) {
        const fields f = sample(++n);
        unsigned char* p = memory.data();
        // On a little-endian machine the swap gives network order: 21 is stored as bytes 00 15.
        p = put(p, __builtin_bswap16(f.total));
        p = put(p, __builtin_bswap16(f.session));
        p = put(p, __builtin_bswap16(f.reserved));
        p = put(p, __builtin_bswap16(f.id));
        p = put(p, __builtin_bswap32(static_cast<std::uint32_t>(f.position)));
        p = put(p, __builtin_bswap32(f.length));
        p = put(p, __builtin_bswap32(f.request));
        put(p, f.flag);
        // Makes the compiler treat memory as changed, so the reads below really load the bytes.
        benchmark::ClobberMemory();
        fields r{};
        const unsigned char* q = memory.data();
        // The swap works on unsigned values, so the signed position is read through this and cast
        // back afterwards.
        std::uint32_t position = 0;
        q = take(q, r.total);
        q = take(q, r.session);
        q = take(q, r.reserved);
        q = take(q, r.id);
        q = take(q, position);
        q = take(q, r.length);
        q = take(q, r.request);
        take(q, r.flag);
        r.total = __builtin_bswap16(r.total);
        r.session = __builtin_bswap16(r.session);
        r.reserved = __builtin_bswap16(r.reserved);
        r.id = __builtin_bswap16(r.id);
        r.position = static_cast<int>(__builtin_bswap32(position));
        r.length = __builtin_bswap32(r.length);
        r.request = __builtin_bswap32(r.request);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

// main looks the times up by these names; a mismatch would yield 0 and no ratio line.
BENCHMARK(bench_streams)->Name("message_through_network_streams");
BENCHMARK(bench_memcpy_byteswap)->Name("message_memcpy_byteswap");

// Keeps each benchmark's time per message so the ratio can be printed last.

} // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        const double streams = r.nanoseconds("message_through_network_streams");
        const double reference = r.nanoseconds("message_memcpy_byteswap");
        // A filter on the command line can leave either benchmark out, and a ratio needs both.
        if (streams <= 0 || reference <= 0)
            return;
        std::cout << "network streams: " << streams
                  << " ns per message written and read; memcpy and byteswap: " << reference
                  << " ns; ratio " << streams / reference << " (aim: under 3)\n";
    });
}
