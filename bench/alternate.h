// Times our work against the plain ffmpeg command within each iteration, each going
// first in turn, so that a busy machine weighs on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/proc.h"

namespace bench {

struct Alternation {
  double ours = 0, plain = 0;  // seconds, summed over the iterations
  std::vector<double> ratios;  // ours ÷ plain of each iteration

  // Runs ours and plain once per iteration; each returns an error text, empty when it
  // worked. The first error ends the benchmark with it. beforeOurs, when given, runs
  // untimed before each run of ours.
  template <class Ours, class Plain>
  void run(benchmark::State& state, Ours&& runOurs, Plain&& runPlain, const std::function<void()>& beforeOurs = {}) {
    using clock = std::chrono::steady_clock;
    bool plainFirst = false;
    for (auto _ : state) {
      double took[2] = {0, 0};  // ours, plain
      for (int turn = 0; turn < 2; ++turn) {
        const bool isPlain = (turn == 0) == plainFirst;
        if (!isPlain && beforeOurs) beforeOurs();
        const auto t0 = clock::now();
        const std::string e = isPlain ? runPlain() : runOurs();
        if (!e.empty()) return state.SkipWithError(e.c_str());
        took[isPlain] = std::chrono::duration<double>(clock::now() - t0).count();
      }
      ours += took[0];
      plain += took[1];
      ratios.push_back(took[0] / took[1]);
      plainFirst = !plainFirst;
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["plain_s"] = plain / double(state.iterations());
  }

  // Prints "<label> / plain ffmpeg: total ours ÷ total plain, per round min / median /
  // max (goal: at most <goal>)" once both ran.
  void print(std::string_view label, double goal, std::string_view peer = "plain ffmpeg") const {
    if (ours <= 0 || plain <= 0) return;
    std::vector<double> r = ratios;
    std::sort(r.begin(), r.end());
    const double median = r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
    std::printf("%.*s / %.*s: %.3f; per round %.3f / %.3f / %.3f (min / median / max of %zu; goal: at most %.2f)\n",
                int(label.size()), label.data(), int(peer.size()), peer.data(), ours / plain, r.front(), median,
                r.back(), r.size(), goal);
  }
};

// Runs the registered benchmarks and prints timing's line.
inline int runAndPrint(int argc, char** argv, const Alternation& timing, std::string_view label, double goal) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  timing.print(label, goal);
  benchmark::Shutdown();
  return 0;
}

// Runs a plain command, its output discarded; answers an error text, empty when it worked.
inline std::string runPlain(const std::vector<std::string>& argv) {
  auto r = core::proc::run({argv}, {.onStderr = [](std::string_view) {}, .discardOut = true});
  return r && r->ok() ? "" : "ffmpeg failed";
}

}  // namespace bench
