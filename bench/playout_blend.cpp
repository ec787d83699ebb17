// The sender's cross-fade of two 1920 × 1080 frames against a memcpy of one: at most
// three times as long, and well under the 20 ms period of 50 fps.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "playout/blend.h"

namespace {

constexpr std::size_t kFrame = 1920 * 1080 * 4;

struct frames {
  std::vector<uint8_t> a = std::vector<uint8_t>(kFrame, 200), b = std::vector<uint8_t>(kFrame, 30),
                       dst = std::vector<uint8_t>(kFrame);
};

frames& buffers() {
  static frames f;
  return f;
}

void BM_Blend(benchmark::State& state) {
  auto& f = buffers();
  int weight = 0;
  for (auto _ : state) {
    playout::blendFrames(f.dst, f.a, std::span<const uint8_t>(f.b), weight);
    weight = (weight + 7) % 257;
    benchmark::DoNotOptimize(f.dst.data());
  }
}

void BM_Memcpy(benchmark::State& state) {
  auto& f = buffers();
  for (auto _ : state) {
    std::memcpy(f.dst.data(), f.a.data(), kFrame);
    benchmark::DoNotOptimize(f.dst.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Blend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runRatio(argc, argv, "BM_Blend", "BM_Memcpy", "blend of two frames / memcpy of one", 3);
}
