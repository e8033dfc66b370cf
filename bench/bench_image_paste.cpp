// Frame copies as the track ring and the set-up grabber make them: a 512 x 128 camera frame laid
// into a taller image by paste_at_row, beside a plain memcpy of the same bytes to the same
// places. Prints each throughput and their ratio (aim: at least 0.8 of memcpy).
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/memblock_proxy.h"

namespace {

constexpr std::uint32_t frame_width = 512;
constexpr std::uint32_t frame_lines = 128;
constexpr std::uint32_t image_lines = 2304;
constexpr std::size_t frame_bytes = std::size_t(frame_width) * frame_lines;

std::vector<std::uint8_t> frame_bytes_of_pattern()
{
    std::vector<std::uint8_t> bytes(frame_bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

std::int32_t next_row(std::int32_t row)
{
    row += frame_lines;
    return row + frame_lines > image_lines ? 0 : row;
}

void BM_memcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = frame_bytes_of_pattern();
    std::vector<std::uint8_t> image(std::size_t(frame_width) * image_lines);
    std::int32_t row = frame_lines;
    for (auto _ : state) {
        std::memcpy(image.data() + std::size_t(row) * frame_width, frame.data(), frame_bytes);
        benchmark::ClobberMemory();
        row = next_row(row);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * frame_bytes);
}

// The frame from a view over ring memory, as the track ring pastes it.
void BM_paste_at_row_from_view(benchmark::State& state)
{
    std::vector<std::uint8_t> frame = frame_bytes_of_pattern();
    memblock_proxy view;
    view.set_data(frame.data());
    view.set_width(frame_width);
    view.set_height(frame_lines);
    view.set_pitch(frame_width);
    mem_2D_buf image;
    image.resize({frame_width, image_lines});
    std::int32_t row = frame_lines;
    for (auto _ : state) {
        image.paste_at_row(view, row);
        benchmark::ClobberMemory();
        row = next_row(row);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * frame_bytes);
}

// The frame from another heap image, as the set-up grabber pastes it.
void BM_paste_at_row_from_image(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = frame_bytes_of_pattern();
    mem_2D_buf frame;
    frame.resize({frame_width, frame_lines});
    std::memcpy(frame.data(), bytes.data(), frame_bytes);
    mem_2D_buf image;
    image.resize({frame_width, image_lines});
    std::int32_t row = frame_lines;
    for (auto _ : state) {
        image.paste_at_row(frame, row);
        benchmark::ClobberMemory();
        row = next_row(row);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * frame_bytes);
}

BENCHMARK(BM_memcpy);
BENCHMARK(BM_paste_at_row_from_view);
BENCHMARK(BM_paste_at_row_from_image);

// Keeps each benchmark's time per frame so the ratios can be printed last.

} // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        const double reference = r.nanoseconds("BM_memcpy");
        if (reference <= 0)
            return;
        for (const std::string& name : r.names()) {
            if (name == "BM_memcpy")
                continue;
            const double ns = r.nanoseconds(name);
            std::cout << name << ": " << ns << " ns per frame, memcpy " << reference
                      << " ns; speed relative to memcpy " << reference / ns
                      << " (aim: at least 0.8)\n";
        }
    });
}
