// The ratio line of a benchmark that times our work against the plain ffmpeg command.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Remembers each benchmark's mean real time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the registered benchmarks and prints "<label>: ours ÷ plain (goal: at most <goal>)", where ours and
// plain are the benchmarks whose names start with those words.
inline int runRatio(int argc, char** argv, std::string_view ours, std::string_view plain, const char* label,
                    double goal) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double a = 0, b = 0;
  for (const auto& [name, s] : reporter.seconds) {
    if (name.starts_with(ours)) a = s;
    if (name.starts_with(plain)) b = s;
  }
  if (a > 0 && b > 0) std::printf("%s: %.3f (goal: at most %.2f)\n", label, a / b, goal);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
