// The track ring's two hot paths at PPI 96: storing a 512 x 128 frame (add_frame, with the
// hysteresis reading the simulated board as in the station) and cutting a 512 x 2304 image
// (extract into a shared image handle), each beside a memcpy of the same bytes between
// buffers of the same sizes; both again for travel that gives every frame's lines an offset of
// their own. Prints each time and its ratio to memcpy (aim: at least 0.5).
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "platform/board/simulated_board.h"
#include "station/acquisition/grabbers/test_grabber.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/globals/locked_global.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

constexpr std::size_t line_bytes = 512;
constexpr std::size_t frame_bytes = line_bytes * 128;
constexpr std::size_t image_lines = 2304;
constexpr std::size_t image_bytes = line_bytes * image_lines;
constexpr std::size_t ring_frames = 5400;
constexpr std::size_t ring_bytes = frame_bytes * ring_frames;

locked_global<camera_trigger> trigger;
image_buffer_registry images;

mem_2D_buf pattern_frame()
{
    mem_2D_buf frame;
    frame.resize({512, 128});
    for (std::size_t i = 0; i < frame_bytes; ++i) {
        frame.data()[i] = static_cast<std::uint8_t>(i * 7);
    }
    return frame;
}

// A reset ring at the default geometry, its trigger programmed.
test_grabber& ring()
{
    static test_grabber* the_ring = [] {
        camera_trigger_2().configure(128, 10);
        auto* g = new test_grabber;
        g->reset();
        return g;
    }();
    return *the_ring;
}

void BM_memcpy_frame(benchmark::State& state)
{
    const mem_2D_buf frame = pattern_frame();
    std::vector<std::uint8_t> target(ring_bytes);
    std::size_t slot = 0;
    for (auto _ : state) {
        std::memcpy(target.data() + slot * frame_bytes, frame.data(), frame_bytes);
        benchmark::ClobberMemory();
        slot = (slot + 1) % ring_frames;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
}

// The simulated vehicle moves 128 positions per frame, as it does behind the simulated camera.
void BM_add_frame(benchmark::State& state)
{
    const mem_2D_buf frame = pattern_frame();
    test_grabber& g = ring();
    for (auto _ : state) {
        simulated_board::instance().move_encoder(128);
        g.add_frame(frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
}

void BM_memcpy_image(benchmark::State& state)
{
    std::vector<std::uint8_t> source(ring_bytes, 5);
    std::vector<std::uint8_t> image(image_bytes);
    for (auto _ : state) {
        std::memcpy(image.data(), source.data() + 1000 * line_bytes, image_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image_bytes));
}

// Cuts one image's stretch from start, again and again.
void cut_repeatedly(benchmark::State& state, test_grabber& g, std::uint32_t start)
{
    mem_buf_proxy image;
    image.resize({512, static_cast<std::uint32_t>(image_lines)});
    std::uint32_t status = 0;
    for (auto _ : state) {
        if (!g.extract(start, &image, &status)) {
            state.SkipWithError("the stretch could not be cut");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image_bytes));
}

// A stretch well inside the ring, as most requests are.
void BM_extract(benchmark::State& state)
{
    const mem_2D_buf frame = pattern_frame();
    test_grabber& g = ring();
    while (g.frame_count() < 200 || (g.frame_count() % ring_frames) < 200) {
        simulated_board::instance().move_encoder(128);
        g.add_frame(frame);
    }
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    g.positions(&first, &last);
    // 800 sixteenths back: the image's 384 and the tracker's margin are long stored.
    const std::uint32_t start = last - 800;
    cut_repeatedly(state, g, start);
}

// Travel a little faster than a line per position: every frame hands lines out at an offset
// of its own, so the ring's map from travelled distance to ring line keeps a stretch per
// frame it holds (its most) and forgets the oldest at each frame.
constexpr std::int32_t uneven_move = 130;

void BM_add_frame_uneven(benchmark::State& state)
{
    const mem_2D_buf frame = pattern_frame();
    test_grabber& g = ring();
    for (auto _ : state) {
        simulated_board::instance().move_encoder(uneven_move);
        g.add_frame(frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
}

// A cut looked up in that full map.
void BM_extract_uneven(benchmark::State& state)
{
    const mem_2D_buf frame = pattern_frame();
    test_grabber& g = ring();
    for (std::size_t i = 0; i < ring_frames + 200; ++i) {
        simulated_board::instance().move_encoder(uneven_move);
        g.add_frame(frame);
    }
    const std::uint32_t start = g.tracker()->current_line() - 800;
    cut_repeatedly(state, g, start);
}

BENCHMARK(BM_memcpy_frame);
BENCHMARK(BM_add_frame);
BENCHMARK(BM_memcpy_image);
BENCHMARK(BM_extract);
BENCHMARK(BM_add_frame_uneven);
BENCHMARK(BM_extract_uneven);

// Keeps each benchmark's time per operation so that the ratios can be printed last.

void print_ratio(const ratio_reporter& r, const std::string& name, const std::string& reference)
{
    const double subject = r.nanoseconds(name);
    const double base = r.nanoseconds(reference);
    if (subject <= 0 || base <= 0)
        return;
    std::cout << name << ": " << subject << " ns, " << reference << " " << base
              << " ns; speed relative to memcpy " << base / subject << " (aim: at least 0.5)\n";
}

} // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        print_ratio(r, "BM_add_frame", "BM_memcpy_frame");
        print_ratio(r, "BM_extract", "BM_memcpy_image");
        print_ratio(r, "BM_add_frame_uneven", "BM_memcpy_frame");
        print_ratio(r, "BM_extract_uneven", "BM_memcpy_image");
    });
}
