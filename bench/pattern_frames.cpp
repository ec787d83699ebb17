// Pattern frames: one 13408 × 80 frame of every kind, with its real badge, against a
// plain copy of a frame of that size (the least any frame costs). Every kind should
// stay well under a frame period at 50 fps (20 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "patterns/gen.h"

namespace {

using namespace patterns;

// The result of norm is dereferenced directly, so p must hold settings that norm accepts.
patternGen generator(int64_t w, int64_t h, Pattern p) { return newPatternGenInfo(w, h, 50, 10, *norm(p), {}); }

void frames(benchmark::State& state, Pattern p) {
  const patternGen g = generator(13408, 80, p);
  // The buffers outlive the loop, so their storage can be used again and a frame's time is not
  // dominated by fresh allocations.
  std::vector<uint8_t> frameBuf, outBuf;
  int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.out(n, frameBuf, outBuf).data());
    // Wraps at the pattern's length, so a long run keeps drawing valid frames and a moving kind is
    // measured at many positions, not just the first.
    n = (n + 1) % g.frames;
  }
  // Counts 13408 × 80 × 3 = 3,217,920 bytes a frame, the same sum as in copyFrame, so the
  // throughput columns can be compared.
  state.SetBytesProcessed(state.iterations() * g.w * g.h * 3);
}

void copyFrame(benchmark::State& state, int64_t w, int64_t h) {
  // Both vectors are filled when they are made, so the first copy does not pay for touching new
  // memory.
  std::vector<uint8_t> a(w * h * 3, 1), b(w * h * 3);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * w * h * 3);
}

BENCHMARK_CAPTURE(copyFrame, ribbon_memcpy, 13408, 80)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, test, Pattern{.Kind = "test", .MoveSecs = 10})->Unit(benchmark::kMillisecond);
// 13408 is not a multiple of 80: 167 modules cover 13360 px and 48 px are left over.
BENCHMARK_CAPTURE(frames, modules, Pattern{.Kind = "modules", .ModuleW = 80, .ModuleH = 40})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, grid, Pattern{.Kind = "grid", .ModuleW = 80, .ModuleH = 40})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, grey, Pattern{.Kind = "grey"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, sync, Pattern{.Kind = "sync"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, motion, Pattern{.Kind = "motion"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, slate, Pattern{.Kind = "slate"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, deadpixel, Pattern{.Kind = "deadpixel"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, uniform, Pattern{.Kind = "uniform"})->Unit(benchmark::kMillisecond);

void striped(benchmark::State& state) {
  patternGen g = generator(25152, 48, {.Kind = "grey"});
  // The stripe is set on the finished generator, which is why g is not const here as it is in
  // frames.
  g.stripe = screens::fullLength{.Name = "x", .W = 25152, .H = 48, .Row = 15144};
  std::vector<uint8_t> frameBuf, outBuf;
  // Draws frame 0 every time and sets no byte count, so this line reports time only.
  for (auto _ : state) benchmark::DoNotOptimize(g.out(0, frameBuf, outBuf).data());
}
BENCHMARK(striped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
