// A whole "--render" of a 10 s 1920 × 1080 source to 13408 × 80 (probe, detections
// and encode) against the plain ffmpeg encode of the same output, alternating.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "bench/alternate.h"
#include "core/proc.h"
#include "media/bg.h"
#include "media/encode.h"
#include "media/tile.h"

namespace {

namespace fs = std::filesystem;

const screens::Size kSize{13408, 80};

// Follows the link to the running benchmark and goes up two folders, so a benchmark at
// build/bench/render looks for build/lumastrider. If the link can't be read, the path is empty and
// the result is the bare relative name.
fs::path programPath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "lumastrider";
}

struct Fixture {
  fs::path dir;
  std::string clip;
  std::vector<std::string> plain;  // the encode the render runs, as one ffmpeg command

  Fixture() {
    // mkdtemp writes the chosen letters over the six X's in place, so it needs a buffer of its own
    // to change.
    std::string tmpl = (fs::temp_directory_path() / "bench-render-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    clip = (dir / "clip.mp4").string();
    core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-f",
                      "lavfi", "-i", "sine=d=10", "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", clip}},
                    {.onStderr = [](std::string_view) {}});
    media::VideoInfo src = *media::Probe("ffmpeg", clip);
    // The options of "--render --length 10 --size 13408x80": 50 fps, whole tiles here.
    screens::Options opt;
    opt.FPS = 50;
    opt.Duration = 10;
    opt.BitrateMbps = 10;
    opt.Format = "mp4";
    opt.Content = screens::ContentKind::Static;
    opt.Background = media::DetectBackground("ffmpeg", src).value_or("");
    opt.Fit = media::ResolveMode(src, kSize, opt);
    auto audio = media::prepareAudio(src, 1, media::encodeRate(src, opt), opt);
    plain = {"ffmpeg"};
    auto args = media::EncodeArgs(src, kSize, *audio, opt, media::OutputFiles(clip, kSize, opt));
    plain.insert(plain.end(), args.begin(), args.end());
  }
  ~Fixture() { fs::remove_all(dir); }
};

bench::Alternation timing;

void BM_RenderVsPlain(benchmark::State& state) {
  // Built on the first call and kept until the program exits, so making the clip and probing it
  // stay outside the timed runs.
  static Fixture f;
  const fs::path program = programPath();
  const std::string home = (f.dir / "home").string();
  // Both homes lie in the fixture's folder, so the settings and caches the program finds through
  // these variables are not the user's, and they go away with the folder.
  const core::proc::Command render{{program.string(), "--render", "--length", "10", "--size", "13408x80", f.clip},
                                   {{"XDG_CONFIG_HOME", home}, {"XDG_CACHE_HOME", home}}};
  timing.run(
      state,
      [&]() -> std::string {
        auto r = core::proc::run(render, {.onStderr = [](std::string_view) {}, .discardOut = true});
        // An empty text stands for success, any other is the error.
        return r && r->ok() ? "" : "the render failed";
      },
      [&] { return bench::runPlain(f.plain); });
}

// Real time, because the work happens in child processes, whose CPU time is not counted as this
// thread's.
BENCHMARK(BM_RenderVsPlain)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runAndPrint(argc, argv, timing, "render", 1.05); }
