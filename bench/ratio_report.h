#pragma once

// Runs the registered benchmarks and prints each one's time as a ratio to a baseline measured in
// the same run, so the figures hold on any machine. Use RATIO_BENCHMARK_MAIN("baseline name").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace powapon::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios(const std::string& baseline) const {
    const auto base = times_.find(baseline);
    if (base == times_.end() || base->second <= 0) return;
    std::printf("\nRatios to %s (same run):\n", baseline.c_str());
    for (const auto& [name, time] : times_)
      if (name != baseline) std::printf("  %-50s %8.2fx\n", name.c_str(), time / base->second);
  }

 private:
  std::map<std::string, double> times_;
};

inline int RunWithRatios(int argc, char** argv, const std::string& baseline) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(baseline);
  benchmark::Shutdown();
  return 0;
}

}  // namespace powapon::bench

#define RATIO_BENCHMARK_MAIN(baseline) \
  int main(int argc, char** argv) { return powapon::bench::RunWithRatios(argc, argv, baseline); }
