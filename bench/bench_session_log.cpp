// One session-log record through the facade (lock, stamp, prefix, one heap line, no file
// access) against the bare work it cannot avoid: formatting the same line into a buffer and
// keeping a heap copy. The ratio shows what the lock and the queue add to a record.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "station/core/globals/locked_global.h"
#include "station/core/log/log_clock.h"
#include "station/core/log/system_logger.h"
#include "station/core/log/system_logger_imp.h"

namespace {

constexpr const char* text = "request 4711 at 123456 (left), length 384";

void BM_BareFormatAndKeep(benchmark::State& state)
{
    std::deque<std::string> queue;
    for (auto _ : state) {
        const log_time t = log_clock::local().now();
        char line[512];
        const int n = std::snprintf(line, sizeof line, "%02d:%02d:%02d.%03dDebug Info: %s\n",
                                    t.hour, t.minute, t.second, t.millisecond, text);
        queue.emplace_back(line, static_cast<std::size_t>(n));
        if (queue.size() > system_logger_imp::max_queued_lines)
            queue.pop_front();
    }
}

void BM_SessionLogRecord(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bench_session_log_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        locked_global<system_logger_imp> log(folder.string() + "/", log_clock::local());
        log.object().set_debug(true);
        system_logger facade;
        // No flush: the bounded queue drops its oldest line, as the reference clears.
        for (auto _ : state)
            facade.log_debug(text);
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_BareFormatAndKeep);
BENCHMARK(BM_SessionLogRecord);

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, [](const ratio_reporter& r) {
        const double bare = r.nanoseconds("BM_BareFormatAndKeep");
        const double record = r.nanoseconds("BM_SessionLogRecord");
        if (bare > 0 && record > 0)
            std::printf("session log record / bare format and keep: %.2f\n", record / bare);
    });
}
