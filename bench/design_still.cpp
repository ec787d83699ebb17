// The widest still design build (8192 × 1080, 250 frames), against plain ffmpeg
// encoding the same frame looped from a raw file with the frame pipe's arguments; and,
// beside it, the same clip made by writing the frame 250 times into the pipe.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/alternate.h"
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

bench::Alternation looped, piped;

// The plain command: the raw frame read 250 times from a file, the frame pipe's arguments.
std::vector<std::string> plainArgs(const Fixture& f) {
  std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin",     "-y",    "-v", "error",
                                "-f",     "rawvideo",     "-pix_fmt",     "rgb24", "-s", "8192x1080",
                                "-r",     "50",           "-stream_loop", "249",   "-i", "file:" + f.raw};
  auto out = design::pngMovArgs((f.dir / "plain.mov").string());
  argv.insert(argv.end(), out.begin(), out.end());
  return argv;
}

// The still build: one frame through the pipe, repeated by ffmpeg.
void BM_StillVsPlain(benchmark::State& state) {
  auto& f = fixture();
  looped.run(
      state,
      [&]() -> std::string {
        auto r = design::writeStillClip({}, "ffmpeg", f.tile, (f.dir / "still.mov").string());
        return r ? "" : r.error().message;
      },
      [&] { return bench::runPlain(plainArgs(f)); });
}

// The road before it, for comparison: the same frame written 250 times into the pipe.
void BM_PipedVsPlain(benchmark::State& state) {
  auto& f = fixture();
  piped.run(
      state,
      [&]() -> std::string {
        auto r = design::pipeFrames({}, "ffmpeg", W, H, 250, (f.dir / "piped.mov").string(),
                                    [&](int64_t i, std::vector<uint8_t>& frame) {
                                      if (i == 0) frame = f.tile.Pix;
                                    });
        return r ? "" : r.error().message;
      },
      [&] { return bench::runPlain(plainArgs(f)); });
}

BENCHMARK(BM_StillVsPlain)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(BM_PipedVsPlain)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  looped.print("Still design build (one frame, looped by ffmpeg)", 1.05);
  piped.print("Still design build (250 frames through the pipe)", 1.05);
  benchmark::Shutdown();
}
