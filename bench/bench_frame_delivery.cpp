// Frame delivery from the imaging library's grab hook to the grabber (queue, frame thread,
// grabber copy), beside a plain memcpy of the same bytes in the same run. The station needs
// at least 20 times the frame rate of two cameras at 96 lines per inch and 80 km/h.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/mil_digitizer.h"
#include "station/acquisition/mil/truck_milsystem.h"
#include "station/core/images/_matrix_2D.h"

namespace {

// BM_HookToGrabber times the whole delivery path: run_delivery starts a digitizer on the
// free-running simulated camera and, in each iteration, waits until copying_grabber has counted
// 2000 more frames. BM_MemcpyFrame copies one frame over and over into a 64-slot store of the same
// size. They leave their results in delivery_rate and memcpy_rate, which main prints against each
// other and against required_frames_per_second after the run. The frame count passes from the
// delivering side to the measuring thread under the grabber's lock.
constexpr std::size_t frame_bytes = 512 * 128;
constexpr int frames_per_iteration = 2000;
constexpr double inches_per_metre = 39.3700787;

double required_frames_per_second()
{
    // 80 km/h is 22.2 m/s, or about 875 inches and 83,990 lines per second; at 128 lines a frame
    // that is 656 frames per second for one camera, and times 40 about 26,247.
    const double metres_per_second = 80.0 * 1000.0 / 3600.0;
    const double lines_per_second = metres_per_second * inches_per_metre * 96.0;
    return 20.0 * 2.0 * lines_per_second / 128.0;
}

// Copies each frame into a store, as the track ring does, and counts them.
class copying_grabber : public grabber
{
  public:
    copying_grabber() : store_(frame_bytes * 64) {}
    void positions(std::uint32_t* first, std::uint32_t* last) override { *first = *last = 0; }
    void reset() override {}
    void add_frame(const _matrix_2D& frame) override
    {
        // Only add_frame changes count_, so this read needs no lock as long as one thread at a
        // time delivers frames. A slot holds 512 x 128 bytes; a larger frame would run past it,
        // and past the store from slot 63.
        std::uint8_t* to = store_.data() + (count_ % 64) * frame_bytes;
        for (std::uint32_t y = 0; y < frame.height(); ++y) {
            // Rows are packed in the store, while the source steps by its pitch, which may exceed
            // the width.
            std::memcpy(to + y * frame.width(), frame.data() + y * frame.pitch(), frame.width());
        }
        // Counting comes after the copy, so a frame that has been counted is already stored.
        std::lock_guard guard(lock_);
        // Waking the measuring thread for every frame would cost the path a context switch.
        if (++count_ == target_) {
            changed_.notify_all();
        }
    }
    bool extract(std::uint32_t, mem_buf_proxy*, std::uint32_t*) override { return false; }
    std::uint32_t frame_count() override
    {
        std::lock_guard guard(lock_);
        return static_cast<std::uint32_t>(count_);
    }
    void poll_position() override {}
    bool still_available(std::uint32_t) override { return false; }
    bool range_ready(std::uint32_t, std::int32_t) override { return false; }
    VTracker* tracker() override { return nullptr; }
    void set_ppi(std::uint32_t) override {}

    void wait_for(std::size_t n)
    {
        std::unique_lock guard(lock_);
        target_ = n;
        // A count already at or past n returns at once. Otherwise the count rises by one at a
        // time, so it cannot skip the target: from 500 with n = 2500, the 2500th frame sends the
        // one wake-up. There is one target_, hence room for one waiter, and no timeout if frames
        // stop.
        changed_.wait(guard, [&] { return count_ >= n; });
    }

  private:
    std::vector<std::uint8_t> store_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::size_t count_ = 0;  // guarded by lock_
    std::size_t target_ = 0; // guarded by lock_
};

// Each run overwrites these, so main sees the last one; a benchmark left out by a filter keeps 0.
double delivery_rate = 0.0;
double memcpy_rate = 0.0;

// Grabs as fast as the simulated camera fills; returns the frames delivered per second.
double run_delivery(benchmark::State& state)
{
    imaging::sim::set_pacing(imaging::sim::pacing::free_run);
    imaging::sim::set_frame_rate(0.0);
    host_milsystem host;
    truck_milsystem camera;
    camera.alloc(false);
    mil_system_proxy proxy(&camera);
    copying_grabber sink;
    {
        // The inner scope destroys the digitizer before the proxy is cleared and the camera freed;
        // the sink is declared outside it and so outlives it.
        mil_digitizer digitizer(
            imaging::dig_alloc(camera.mil_id(), 0, "DCF/HEL_512.dcf", imaging::default_value));
        digitizer.set_system(proxy);
        digitizer.attach_grabber(&sink);
        digitizer.start();
        double seconds = 0.0;
        std::size_t frames = 0;
        for (auto _ : state) {
            // Frames keep arriving between iterations, so each wait starts from the current count
            // rather than from the previous target.
            const std::size_t from = sink.frame_count();
            const auto start = std::chrono::steady_clock::now();
            sink.wait_for(from + frames_per_iteration);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            // UseManualTime makes the library take this value as the iteration's time, so the
            // set-up above and the stop below are not measured.
            state.SetIterationTime(took.count());
            seconds += took.count();
            frames += frames_per_iteration;
        }
        digitizer.stop();
        delivery_rate = static_cast<double>(frames) / seconds;
    }
    proxy.set(nullptr);
    camera.free();
    return delivery_rate;
}

void BM_HookToGrabber(benchmark::State& state)
{
    // The simulator's settings are global, so they are reset before the run and again after it,
    // which keeps the free-run pacing from reaching later code.
    imaging::sim::reset();
    run_delivery(state);
    imaging::sim::reset();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * frames_per_iteration);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * frames_per_iteration *
                            static_cast<std::int64_t>(frame_bytes));
    state.counters["frames_per_s"] = delivery_rate;
    state.counters["required_frames_per_s"] = required_frames_per_second();
}
BENCHMARK(BM_HookToGrabber)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<std::uint8_t> from(frame_bytes, 7);
    std::vector<std::uint8_t> to(frame_bytes * 64);
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The target moves through 64 slots as the grabber's store does, so both copies write over
        // the same 4 MiB span.
        std::memcpy(to.data() + (n++ % 64) * frame_bytes, from.data(), frame_bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    memcpy_rate = static_cast<double>(n) / took.count();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
    state.counters["frames_per_s"] = memcpy_rate;
}
BENCHMARK(BM_MemcpyFrame)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double required = required_frames_per_second();
    const double mb = static_cast<double>(frame_bytes) / 1e6;
    // The ratio prints as 0 when the memcpy benchmark did not run, instead of dividing by zero.
    std::printf("frame delivery: %.0f frames/s (%.0f MB/s); memcpy of a frame: %.0f frames/s "
                "(%.0f MB/s); delivery/memcpy %.3f\n",
                delivery_rate, delivery_rate * mb, memcpy_rate, memcpy_rate * mb,
                memcpy_rate > 0.0 ? delivery_rate / memcpy_rate : 0.0);
    std::printf("required: %.0f frames/s (20 x two cameras, 96 lines per inch, 80 km/h); "
                "delivery/required %.2f%s\n",
                required, delivery_rate / required, delivery_rate >= required ? "" : "  NOT MET");
    // A missed requirement shows only in the printed text, not in the exit code.
    return 0;
}
