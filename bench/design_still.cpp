// The widest still design build (8192 × 1080, 250 frames) through the frame pipe,
// against plain ffmpeg encoding the same frame looped from a raw file with the frame
// pipe's arguments.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/proc.h"
#include "design/build.h"
#include "design/frame_pipe.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 8192, H = 1080;

struct Fixture {
  fs::path dir;
  design::rgbTile tile{W, H, std::vector<uint8_t>(size_t(W) * H * 3)};
  std::string raw;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-still-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    for (size_t i = 0; i < tile.Pix.size(); ++i) tile.Pix[i] = uint8_t((i / 3 % W) * 255 / W + (i % 3) * 40);
    raw = (dir / "frame.rgb").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(tile.Pix.data()), std::streamsize(tile.Pix.size()));
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

double ours = 0, plain = 0;

// The two alternate within each iteration, so that a busy machine weighs on both alike.
void BM_StillVsPlain(benchmark::State& state) {
  auto& f = fixture();
  std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin",     "-y",    "-v", "error",
                                "-f",     "rawvideo",     "-pix_fmt",     "rgb24", "-s", "8192x1080",
                                "-r",     "50",           "-stream_loop", "249",   "-i", "file:" + f.raw};
  auto out = design::pngMovArgs((f.dir / "plain.mov").string());
  argv.insert(argv.end(), out.begin(), out.end());
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = clock::now();
    if (auto r = design::writeStillClip({}, "ffmpeg", f.tile, (f.dir / "still.mov").string()); !r)
      return state.SkipWithError(r.error().message.c_str());
    auto t1 = clock::now();
    auto r = core::proc::run({argv}, {.onStderr = [](std::string_view) {}, .discardOut = true});
    if (!r || !r->ok()) return state.SkipWithError("ffmpeg failed");
    auto t2 = clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ours_s"] = ours / double(state.iterations());
  state.counters["plain_s"] = plain / double(state.iterations());
}

BENCHMARK(BM_StillVsPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (ours > 0 && plain > 0)
    std::printf("Still design build / plain ffmpeg: %.3f (goal: at most 1.05)\n", ours / plain);
  benchmark::Shutdown();
}
