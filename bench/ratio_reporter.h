// The console reporter of every benchmark here, which also keeps what each benchmark
// measured, so that a run can print its figures beside the reference measured in the same run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class ratio_reporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            keep(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // Real time per iteration, in nanoseconds, of the benchmark named as registered (with
    // "/args" when it has arguments): the median when repetitions were asked for, otherwise
    // the last run; 0 when it did not run.
    double nanoseconds(const std::string& name) const
    {
        const auto found = figures_.find(name);
        return found == figures_.end() ? 0 : found->second.nanoseconds;
    }

    // One of the benchmark's counters (items_per_second, say); 0 when it did not run.
    double counter(const std::string& name, const std::string& counter) const
    {
        const auto found = figures_.find(name);
        if (found == figures_.end())
            return 0;
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? 0 : value->second;
    }

    // The names of the benchmarks that ran, in name order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : figures_)
            all.push_back(entry.first);
        return all;
    }

  private:
    struct figures
    {
        double nanoseconds = 0;
        std::map<std::string, double> counters;
        bool from_median = false;
    };

    void keep(const Run& run)
    {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type != Run::RT_Iteration && !median)
            return;
        figures& f = figures_[name_of(run)];
        if (f.from_median && !median)
            return;
        f.nanoseconds =
            run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [key, value] : run.counters)
            f.counters[key] = value.value;
        f.from_median = median;
    }

    static std::string name_of(const Run& run)
    {
        const auto& name = run.run_name;
        return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
    }

    std::map<std::string, figures> figures_;
};

// Runs the benchmarks that the command line selects, then hands their figures to print.
inline int run_benchmarks(int argc, char** argv,
                          const std::function<void(const ratio_reporter&)>& print)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print(reporter);
    benchmark::Shutdown();
    return 0;
}
