// Times our work against the plain ffmpeg command within each iteration, each going
// first in turn, so that a busy machine weighs on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/proc.h"

namespace bench {

struct Alternation {
  double ours = 0, plain = 0;  // seconds, summed over the iterations

  // Runs ours and plain once per iteration; each returns an error text, empty when it
  // worked. The first error ends the benchmark with it.
  template <class Ours, class Plain>
  void run(benchmark::State& state, Ours&& runOurs, Plain&& runPlain) {
    using clock = std::chrono::steady_clock;
    bool plainFirst = false;
    for (auto _ : state) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool isPlain = (turn == 0) == plainFirst;
        const auto t0 = clock::now();
        const std::string e = isPlain ? runPlain() : runOurs();
        if (!e.empty()) return state.SkipWithError(e.c_str());
        (isPlain ? plain : ours) += std::chrono::duration<double>(clock::now() - t0).count();
      }
      plainFirst = !plainFirst;
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["plain_s"] = plain / double(state.iterations());
  }

  // Prints "<label> / plain ffmpeg: ours ÷ plain (goal: at most <goal>)" once both ran.
  void print(std::string_view label, double goal) const {
    if (ours > 0 && plain > 0)
      std::printf("%.*s / plain ffmpeg: %.3f (goal: at most %.2f)\n", int(label.size()), label.data(), ours / plain,
                  goal);
  }
};

// Runs a plain command, its output discarded; answers an error text, empty when it worked.
inline std::string runPlain(const std::vector<std::string>& argv) {
  auto r = core::proc::run({argv}, {.onStderr = [](std::string_view) {}, .discardOut = true});
  return r && r->ok() ? "" : "ffmpeg failed";
}

}  // namespace bench
