// Preparing one 10 s 1920 × 1080 clip for the playout against the plain ffmpeg command
// with the same arguments: probing, progress and the side file should cost next to
// nothing. Prints the ratio of the two mean times.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "core/proc.h"
#include "playout/controller.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  std::string clip;
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'a')};
  std::unique_ptr<playout::controller> c;
  playout::PlayShow show;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-playout-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    clip = (dir / "clip.mp4").string();
    core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=50:d=10", "-c:v",
                      "libx264", "-preset", "ultrafast", clip}},
                    {.onStderr = [](std::string_view) {}});
    c = std::make_unique<playout::controller>(application);
    show.Ribbons = {{"Screen", 1920, 1080, 0, 0}};
    show.Output = {.W = 1920, .H = 1080, .FPS = 50};
    show.Loop = {playout::PlayClip{.ID = "a", .Name = "A", .Files = {{"Screen", clip}}}};
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Prepare(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(*playout::playCacheDir());
    state.ResumeTiming();
    auto r = f.c->prepare({}, "0123456789abcdef01234567", [](double) {}, f.show, f.show.Loop[0]);
    if (!r) state.SkipWithError(r.error().message.c_str());
  }
}

void BM_PlainFFmpeg(benchmark::State& state) {
  auto& f = fixture();
  auto info = media::Probe("ffmpeg", f.clip);
  std::vector<playout::prepInput> inputs{{media::ffmpegInput(f.clip), *info}};
  std::vector<std::string> argv{"ffmpeg"};
  auto args = playout::prepArgs(inputs, {0}, info->Duration, f.show, media::ffmpegInput((f.dir / "plain.mp4").string()));
  argv.insert(argv.end(), args.begin(), args.end());
  for (auto _ : state) {
    auto r = core::proc::run({argv}, {.onStderr = [](std::string_view) {}, .discardOut = true});
    if (!r || !r->ok()) state.SkipWithError("ffmpeg failed");
  }
}

BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainFFmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Remembers each benchmark's mean real time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = 0, plain = 0;
  for (const auto& [name, s] : reporter.seconds) {
    if (name.starts_with("BM_Prepare")) ours = s;
    if (name.starts_with("BM_PlainFFmpeg")) plain = s;
  }
  if (ours > 0 && plain > 0) std::printf("prepare / plain ffmpeg: %.3f (goal: at most 1.03)\n", ours / plain);
  benchmark::Shutdown();
}
