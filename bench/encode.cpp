// Encode of one target against the plain ffmpeg command with the same arguments:
// the runner (progress parsing, log lines, the feeder and stderr pumps) should add
// no measurable cost. The two alternate, each first in turn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "bench/alternate.h"
#include "core/proc.h"
#include "media/encode.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  media::VideoInfo src;
  screens::Size size{2048, 80};
  screens::Options opt;
  screens::Outputs files;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-encode-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    std::string clip = (dir / "clip.mp4").string();
    // Four seconds at 25 fps make 100 frames; the sine input gives the clip a sound track, so that
    // audio is part of the encode.
    core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=4", "-f", "lavfi",
                      "-i", "sine=d=4", "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", clip}},
                    {.onStderr = [](std::string_view) {}});
    src = *media::Probe("ffmpeg", clip);
    // The options come before OutputFiles, which takes them to work out the paths.
    opt.Fit = screens::FitMode::Center;
    opt.Content = screens::ContentKind::Static;
    opt.Format = "mp4";
    files = media::OutputFiles(clip, size, opt);
  }
  ~Fixture() { fs::remove_all(dir); }
};

// Built on the first call, so the clip is made before the timed loop starts, and not at all when
// the benchmark is filtered out.
Fixture& fixture() {
  static Fixture f;
  return f;
}

bench::Alternation timing;

void BM_EncodeVsPlain(benchmark::State& state) {
  auto& f = fixture();
  // Prepared once, outside the timing, for the plain command alone. Encode is not handed this
  // audio, so whatever it does to prepare its own counts towards ours.
  auto audio = media::prepareAudio(f.src, 1, media::encodeRate(f.src, f.opt), f.opt);
  std::vector<std::string> argv{"ffmpeg"};
  // Source, size, options and output paths are the ones Encode gets below; change them on both
  // sides or the ratio compares different work.
  auto args = media::EncodeArgs(f.src, f.size, *audio, f.opt, f.files);
  argv.insert(argv.end(), args.begin(), args.end());
  timing.run(
      state,
      [&]() -> std::string {
        auto r = media::Encode(
            {}, "ffmpeg", f.src, f.size, [](double) {}, f.opt, f.files);
        return r ? "" : r.error().message;
      },
      [&] { return bench::runPlain(argv); });
}

BENCHMARK(BM_EncodeVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

// The goal allows 3 % over plain ffmpeg: 1.03 s against 1 s just meets it.
int main(int argc, char** argv) { return bench::runAndPrint(argc, argv, timing, "Encode", 1.03); }
