// The console report of Google Benchmark, plus the time per iteration of every benchmark kept by
// name, so a benchmark can print its ratios to the baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; otherwise its one run.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            // The median comes after the repetitions it sums up, and replaces them.
            seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    // Seconds per iteration of the benchmark of that full name ("BM_Read/input:1").
    std::optional<double> seconds(const std::string& name) const {
        auto found = seconds_.find(name);
        if (found == seconds_.end()) return std::nullopt;
        return found->second;
    }
    // measured / baseline, when both ran.
    std::optional<double> ratio(const std::string& measured, const std::string& baseline) const {
        auto a = seconds(measured), b = seconds(baseline);
        if (!a || !b || *b <= 0) return std::nullopt;
        return *a / *b;
    }

private:
    std::map<std::string, double> seconds_;
};

// A row of the table scripts/bench.sh prints, tab-separated after "table-row": the figure, ours,
// the baseline measured in the same run, ours over the baseline, the goal, and whether it is met.
inline void printTableRow(const std::string& figure, const std::string& ours, const std::string& baseline,
                          double ratio, const std::string& goal, bool met) {
    std::printf("table-row\t%s\t%s\t%s\t%.2f\t%s\t%s\n", figure.c_str(), ours.c_str(), baseline.c_str(), ratio,
                goal.c_str(), met ? "met" : "NOT MET");
}

// The main of a benchmark program: runs what the command line selects, then `summary`.
inline int runBenchmarks(int argc, char** argv, const std::function<void(const TimesReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}
