// convert_raw_to_jpeg on a stored 512 x 2304 image against bare libjpeg compressing the same
// turned pixels to a file with the same settings. The encoder is the limit, so the ratio shows
// what reading, turning and the station's error handling add to it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "bench/ratio_reporter.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_image_files.h"

namespace {

constexpr std::uint32_t width = 512;
constexpr std::uint32_t height = 2304;

std::filesystem::path work_folder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "bench_convert_raw_to_jpeg";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Rail-like content: a bright band with texture, so the encoder does realistic work.
std::vector<std::uint8_t> rail_pixels()
{
    std::vector<std::uint8_t> pixels(std::size_t{width} * height);
    std::uint32_t noise = 12345;
    for (std::uint32_t line = 0; line < height; ++line)
        for (std::uint32_t c = 0; c < width; ++c) {
            noise = noise * 1103515245 + 12345;
            const int band = (c > 150 && c < 360) ? 170 : 60;
            pixels[std::size_t{line} * width + c] =
                static_cast<std::uint8_t>(band + ((noise >> 16) & 31) + (line % 64 == 0 ? 20 : 0));
        }
    return pixels;
}

std::filesystem::path stored_raw_file()
{
    static const std::filesystem::path path = [] {
        auto file = work_folder() / "5.img";
        const img_file_header header = img_file_header::make(5, 840, 1, width, height);
        const auto pixels = rail_pixels();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(pixels.data()),
                  static_cast<std::streamsize>(pixels.size()));
        return file;
    }();
    return path;
}

void BM_ConvertRawToJpeg(benchmark::State& state)
{
    const auto raw = stored_raw_file();
    const auto jpeg = work_folder() / "station.jpg";
    for (auto _ : state)
        if (!convert_raw_to_jpeg(raw, jpeg))
            state.SkipWithError("conversion failed");
}
BENCHMARK(BM_ConvertRawToJpeg)->Unit(benchmark::kMillisecond)->Repetitions(7);

void BM_BareLibjpeg(benchmark::State& state)
{
    const auto pixels = rail_pixels();
    std::vector<std::uint8_t> turned(pixels.size());
    for (std::uint32_t line = 0; line < height; ++line)
        for (std::uint32_t c = 0; c < width; ++c)
            turned[std::size_t{c} * height + line] = pixels[std::size_t{line} * width + c];
    const auto jpeg = work_folder() / "bare.jpg";
    for (auto _ : state) {
        std::FILE* file = std::fopen(jpeg.c_str(), "wb");
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = height;
        info.image_height = width;
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 75, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = turned.data() + std::size_t{info.next_scanline} * height;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
}
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond)->Repetitions(7);

// Keeps each benchmark's median time per iteration (the median of its repetitions stands up
// best to a busy machine) so the ratio can be printed after the run.

} // namespace

int main(int argc, char** argv)
{
    const int result = run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        const double station = r.nanoseconds("BM_ConvertRawToJpeg") / 1e6;
        const double bare = r.nanoseconds("BM_BareLibjpeg") / 1e6;
        if (station > 0 && bare > 0)
            std::printf("convert_raw_to_jpeg / bare libjpeg: %.3f (%.2f ms / %.2f ms)\n",
                        station / bare, station, bare);
    });
    std::error_code ignored;
    std::filesystem::remove_all(work_folder(), ignored);
    return result;
}
