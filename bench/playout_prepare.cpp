// Preparing one 10 s 1920 × 1080 clip for the playout against the plain ffmpeg command
// with the same arguments: probing, progress and the side file should cost next to
// nothing. The two alternate, each first in turn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "bench/alternate.h"
#include "core/proc.h"
#include "playout/controller.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  std::string clip;
  // Declared before c, which is built from it, so it is also destroyed after c.
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'a')};
  // A pointer, because a plain member would be built before the constructor body has set the cache
  // and config folders.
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
    // The clip's file is listed under "Screen", the name of the show's only ribbon; the two must
    // match.
    show.Loop = {playout::PlayClip{.ID = "a", .Name = "A", .Files = {{"Screen", clip}}}};
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

bench::Alternation timing;

void BM_PrepareVsPlain(benchmark::State& state) {
  // This must come before playCacheDir is used below: the fixture points XDG_CACHE_HOME into its
  // temporary folder, so the cache emptied for each round is the bench's and not the user's.
  auto& f = fixture();
  // Probed once, before the timing, so the plain command carries no probing cost while prepare has
  // to bear its own.
  auto info = media::Probe("ffmpeg", f.clip);
  std::vector<playout::prepInput> inputs{{media::ffmpegInput(f.clip), *info}};
  std::vector<std::string> argv{"ffmpeg"};
  // The arguments come from the playout's own prepArgs, with the same show and clip, so a change
  // to its encoding reaches both sides.
  auto args =
      playout::prepArgs(inputs, {0}, info->Duration, f.show, media::ffmpegInput((f.dir / "plain.mp4").string()));
  argv.insert(argv.end(), args.begin(), args.end());
  timing.run(
      state,
      [&]() -> std::string {
        // The key is the same in every round, so without the emptied cache later rounds could find
        // the finished file and measure nothing.
        auto r = f.c->prepare(
            {}, "0123456789abcdef01234567", [](double) {}, f.show, f.show.Loop[0]);
        return r ? "" : r.error().message;
      },
      [&] { return bench::runPlain(argv); },
      [] { fs::remove_all(*playout::playCacheDir()); });  // a fresh cache, so every round prepares again
}

// Wall time is what counts, since the encoding happens in child processes whose CPU time is not
// this process's own.
BENCHMARK(BM_PrepareVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runAndPrint(argc, argv, timing, "Prepare", 1.03); }
