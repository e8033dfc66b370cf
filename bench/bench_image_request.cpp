// One image request from request_image to its served report, with the raw file written to a
// tmpfs folder, through the real track rings of both cameras; beside it, the bare cut of the
// same stretch out of the ring plus a write of the same bytes to a new file in the same folder.
// Prints both times, the ratio (aim: under 1.3) and the requests per second sustained with
// both cameras.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "platform/board/simulated_board.h"
#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/test_grabber.h"
#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/requests/image_request_server.h"
#include "station/acquisition/requests/report_cmd.h"
#include "station/acquisition/requests/report_target.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"
#include "station/core/globals/process_global.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

const std::filesystem::path volume =
    std::filesystem::path("/dev/shm") / ("kelvane_bench_requests_" + std::to_string(::getpid()));

locked_global<camera_trigger> trigger;
image_buffer_registry images;
process_global<stored_frame_registry> stored;
std::unique_ptr<locked_global<file_system_imp>> folders;

class counting_target : public report_target
{
  public:
    void report_failed(std::uint32_t) override { ++failed; }
    void report_served(std::uint32_t, std::int32_t) override { ++served; }
    void report_covered(std::uint32_t, std::uint32_t) override {}

    std::atomic<std::uint64_t> served{0};
    std::atomic<std::uint64_t> failed{0};
};

counting_target target;

// Two rings fed with 400 frames each (about 8500 units of track), behind their proxies.
struct cameras
{
    cameras()
    {
        std::filesystem::create_directories(volume);
        folders = std::make_unique<locked_global<file_system_imp>>(
            files::volume_list{{"QSTOR", volume}}, volume / "bin" / "Kelvane");
        file_system().open_session(u"bench");
        simulated_board::instance().power_on();
        camera_trigger_2().configure(128, 10);
        for (auto* ring : {&first, &second}) {
            ring->set_ppi(96);
            ring->reset();
        }
        first_proxy.set_target(&first);
        second_proxy.set_target(&second);
        mem_2D_buf frame;
        frame.resize({512, 128});
        for (std::uint32_t i = 0; i < 512 * 128; ++i)
            frame.data()[i] = static_cast<std::uint8_t>(i * 7);
        for (int i = 0; i < 400; ++i) {
            simulated_board::instance().move_encoder(128);
            first_proxy.add_frame(frame);
            second_proxy.add_frame(frame);
        }
        report_cmd::set_target(&target);
    }
    ~cameras()
    {
        report_cmd::clear_target();
        folders.reset();
        std::filesystem::remove_all(volume);
    }

    test_grabber first;
    test_grabber second;
    proxy_grabber first_proxy;
    proxy_grabber second_proxy;
};

cameras& rig()
{
    static cameras the_rig;
    return the_rig;
}

void remove_raw(std::uint32_t id)
{
    std::filesystem::path path;
    image_file_name::raw_path(id, path);
    std::filesystem::remove(path);
}

// The floor: the cut and a plain write of header and pixels to a new file.
void BM_extract_and_write(benchmark::State& state)
{
    cameras& r = rig();
    std::uint32_t id = 1;
    for (auto _ : state) {
        mem_buf_proxy image;
        image.resize({512, 2304});
        std::uint32_t status = 0;
        if (!r.first_proxy.extract(1840, &image, &status)) {
            state.SkipWithError("cut failed");
            break;
        }
        std::filesystem::path path;
        image_file_name::raw_path(id, path);
        const img_file_header header = img_file_header::make(id, 1840, 1, 512, 2304);
        std::FILE* f = std::fopen(path.c_str(), "wbxe");
        std::fwrite(&header, sizeof header, 1, f);
        std::fwrite(image.data(), 1, 512 * 2304, f);
        std::fclose(f);
        state.PauseTiming();
        remove_raw(id++);
        state.ResumeTiming();
    }
}

// Requests alternate between the cameras and between two stretches far apart, so each one
// closes its camera's previous group and the poll serves exactly one image.
void BM_request_to_served(benchmark::State& state)
{
    cameras& r = rig();
    image_request_server server;
    server.attach_grabber(&r.first_proxy, 1);
    server.attach_grabber(&r.second_proxy, 0);
    std::uint32_t id = 1;
    auto request = [&](std::uint32_t k) {
        image_request q;
        q.id = k;
        q.side = static_cast<std::uint8_t>(k % 2);
        q.position = (k / 2) % 2 ? 2000 : 6000;
        q.length = 64;
        server.request_image(q);
    };
    request(id++);
    request(id++);
    const std::uint64_t served_before = target.served;
    for (auto _ : state) {
        request(id);
        server.poll_mergers();
        state.PauseTiming();
        remove_raw(id - 2);
        ++id;
        state.ResumeTiming();
    }
    if (target.served - served_before != static_cast<std::uint64_t>(state.iterations()) ||
        target.failed != 0)
        state.SkipWithError("not every request was served");
    server.stop();
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_extract_and_write)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_request_to_served)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the per-iteration real times so the ratio can be printed after the run.

} // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        const double reference = r.nanoseconds("BM_extract_and_write");
        const double server = r.nanoseconds("BM_request_to_served");
        if (reference <= 0 || server <= 0)
            return;
        std::printf("request to served report: %.1f us, bare cut and write: %.1f us, ratio "
                    "%.2f (aim < 1.3), %.0f requests/s with both cameras\n",
                    server / 1000.0, reference / 1000.0, server / reference, 1e9 / server);
    });
}
