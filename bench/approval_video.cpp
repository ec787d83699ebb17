// The phone preview of a wide ribbon (7680 × 96, 60 fps, 30 s) through approvalVideo,
// against plain ffmpeg run with the same arguments.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "bench/alternate.h"
#include "online/approval_video.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path dir;
  media::VideoInfo source;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-approval-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable string, not a literal.
    dir = ::mkdtemp(tmpl.data());
    std::string path = (dir / "ribbon.mp4").string();
    bench::runPlain({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                     "testsrc2=size=7680x96:rate=60:duration=30", "-c:v", "libx264", "-preset", "ultrafast", path});
    // Filled in by hand, not probed: size, rate and duration must stay in step with the testsrc2
    // arguments above.
    source = {.Path = path, .Name = "ribbon.mp4", .Width = 7680, .Height = 96, .FPS = 60, .Duration = 30};
  }
  ~Fixture() { fs::remove_all(dir); }
};

bench::Alternation timing;

void BM_ApprovalVideoVsPlain(benchmark::State& state) {
  static Fixture f;
  const online::approvalLayout l = online::layoutApproval(7680, 96);
  std::vector<std::string> argv{"ffmpeg"};
  // The plain side encodes with the first entry of kApprovalTries only, into the same folder as
  // the preview.
  auto args = online::approvalArgs(f.source, l, 30, online::kApprovalTries[0], (f.dir / "plain.mp4").string());
  argv.insert(argv.end(), args.begin(), args.end());
  timing.run(
      state,
      [&]() -> std::string {
        auto made = online::approvalVideo({}, "ffmpeg", f.source, f.dir, 0, [](double) {});
        return made ? "" : made.error().message;
      },
      [&] { return bench::runPlain(argv); });
}

// Real time, since ffmpeg works in a child process that this thread's CPU time would miss. Of the
// five rounds ours goes first in 1, 3 and 5; the median is the third of the sorted ratios.
BENCHMARK(BM_ApprovalVideoVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The goal is only printed: a ratio above 1.05 still exits with 0.
  timing.print("approvalVideo", 1.05);
  benchmark::Shutdown();
}
