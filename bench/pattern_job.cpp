// A whole pattern job (drawing, piping, encoding) of a 13408 × 80, 10 s moving test
// against ffmpeg encoding the same raw frames from a file with the same arguments.
// A pattern file is bound by its encoder: the ratio should be at most 1.10.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/alternate.h"
#include "core/proc.h"
#include "media/audio.h"
#include "patterns/encode.h"

namespace {

namespace fs = std::filesystem;
using namespace patterns;

struct Fixture {
  fs::path dir;
  patternGen g;
  screens::Options opt;
  screens::Outputs outs;
  std::string raw;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-pattern-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    screens::Options base;
    base.Format = "mp4";
    // g comes first because patternOptions reads it. Ten seconds at 25 fps make 250 frames, about
    // 804 MB of raw RGB on disk.
    g = newPatternGenInfo(13408, 80, 25, 10, *norm({.Kind = "test", .MoveSecs = 10}), {});
    opt = patternOptions(g, base);
    outs.H264 = (dir / "ours.mp4").string();
    raw = (dir / "frames.rgb").string();
    std::ofstream f(raw, std::ios::binary);
    std::vector<uint8_t> frameBuf, outBuf;
    for (int64_t n = 0; n < g.frames; ++n) {
      // pic is a reference and may point into one of the two buffers, so it is written out before
      // the next call reuses them.
      const auto& pic = g.out(n, frameBuf, outBuf);
      f.write(reinterpret_cast<const char*>(pic.data()), static_cast<std::streamsize>(pic.size()));
    }
  }
  ~Fixture() { fs::remove_all(dir); }
};

// Built on first use, so the raw file is not written unless the benchmark actually runs.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Filled by the benchmark and read by main after it, hence at namespace scope.
bench::Alternation timing;

void BM_PatternJobVsPlain(benchmark::State& state) {
  auto& f = fixture();
  media::VideoInfo src;
  src.FPS = f.g.fps;
  src.Duration = f.opt.Duration;
  // The audio for the plain command is prepared once, outside the timing. It has to last until
  // every round is over, because argv is built from it; cleanup therefore follows timing.run.
  auto audio = media::prepareAudio(src, 1, f.g.fps, f.opt);
  screens::Outputs plain;
  plain.H264 = (f.dir / "plain.mp4").string();
  // The same generator and options as makePattern gets, with only the output path changed, so both
  // sides encode alike.
  auto args = patternArgs(f.g, f.opt, *audio, plain);
  std::vector<std::string> argv{"ffmpeg"};
  // Only an argument that is exactly pipe:0 is swapped for the raw file; everything else stays as
  // the job would pass it.
  for (auto& a : *args) argv.push_back(a == "pipe:0" ? f.raw : a);
  timing.run(
      state,
      [&]() -> std::string {
        auto r = makePattern(
            {}, "ffmpeg", f.g, [](double) {}, f.opt, f.outs);
        return r ? "" : r.error().message;
      },
      [&] { return bench::runPlain(argv); });
  audio->cleanup();
}

BENCHMARK(BM_PatternJobVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runAndPrint(argc, argv, timing, "Pattern job", 1.10); }
