// Pattern frames: the generator's frame against a plain copy of a frame of the same
// size (the least any frame costs), in one run, for a big screen and a long ribbon.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "patterns/gen.h"

namespace {

using namespace patterns;

patternGen generator(int64_t w, int64_t h, Pattern p, bool badge) {
  patternGen g = newPatternGenInfo(w, h, 50, 30, *norm(p), {});
  if (badge) {
    g.badge = blankImage(std::min<int64_t>(w / 4, 400), std::max<int64_t>(h / 10, 10));
    g.hasBadge = true;
    g.badgeAt = {w * 3 / 4, h - g.badge->H - 2};
  }
  return g;
}

void frames(benchmark::State& state, patternGen g) {
  std::vector<uint8_t> frameBuf, outBuf;
  int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.out(n, frameBuf, outBuf).data());
    n = (n + 1) % g.frames;
  }
  state.SetBytesProcessed(state.iterations() * g.w * g.h * 3);
}

void copyFrame(benchmark::State& state, int64_t w, int64_t h) {
  std::vector<uint8_t> a(w * h * 3, 1), b(w * h * 3);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * w * h * 3);
}

const Pattern kFields{.Kind = "uniform", .StepSecs = 1};
const Pattern kStill{.Kind = "grey"};
const Pattern kTest{.Kind = "test", .MoveSecs = 10};

BENCHMARK_CAPTURE(copyFrame, hd_memcpy, 1920, 1080);
BENCHMARK_CAPTURE(frames, hd_fields, generator(1920, 1080, kFields, false));
BENCHMARK_CAPTURE(frames, hd_still_badge, generator(1920, 1080, kStill, true));
BENCHMARK_CAPTURE(frames, hd_test_badge, generator(1920, 1080, kTest, true));
BENCHMARK_CAPTURE(copyFrame, ribbon_memcpy, 13408, 80);
BENCHMARK_CAPTURE(frames, ribbon_still_badge, generator(13408, 80, kStill, true));

patternGen striped() {
  patternGen g = generator(25152, 48, kStill, false);
  g.stripe = screens::fullLength{.Name = "x", .W = 25152, .H = 48, .Row = 15144};
  return g;
}
BENCHMARK_CAPTURE(frames, striped_still, striped());

}  // namespace

BENCHMARK_MAIN();
