// CheckLevel on 1920 × 80 ribbons: all analysis workers against one, in one run.
// "narrow": 50 logos 10 px wide, as many as fit apart at this height (a logo and
// the gap after it take more than 36 columns); "wide": 10 logos 150 px wide.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "core/proc.h"
#include "media/decode_rgb.h"
#include "media/level.h"
#include "media/level_pool.h"

namespace {

struct ribbon {
  const char* name;
  int count, width, pitch;
  std::string path;
};
ribbon ribbons[] = {{"narrow", 50, 10, 38, {}}, {"wide", 10, 150, 190, {}}};
std::map<std::pair<int, int>, double> seconds;  // (ribbon, workers) → wall time

// 60 s at 5 fps, lossless; the middle copy rides two rows high from 20 s to 40 s.
std::string makeSource(const ribbon& r) {
  std::string graph = "null";
  for (int i = 0; i < r.count; ++i) {
    int x = 13 + r.pitch * i;
    auto logo = [&](int y, const char* when) {
      graph += fmt::format(",drawbox=x={}:y={}:w={}:h=40:color=0xE0C020:t=fill{}", x, y, r.width, when);
      graph += fmt::format(",drawbox=x={}:y={}:w={}:h=10:color=0x203040:t=fill{}", x + 3, y + 10, r.width / 2, when);
    };
    if (i == r.count / 2) {
      logo(18, ":enable='between(t,20,40)'");
      logo(20, ":enable='not(between(t,20,40))'");
    } else {
      logo(20, "");
    }
  }
  std::string path =
      (std::filesystem::temp_directory_path() / fmt::format("lumastrider-bench-level-{}.mkv", r.name)).string();
  auto run =
      core::proc::run({{"ffmpeg", "-hide_banner", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                        "color=c=0x203040:s=1920x80:r=5:d=60", "-vf", graph, "-c:v", "ffv1", "-pix_fmt", "bgr0", path}},
                      {.onStderr = [](std::string_view) {}, .discardOut = true});
  if (!run || !run->ok()) std::fprintf(stderr, "could not make the %s source\n", r.name);
  return path;
}

void BM_CheckLevel(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0)), workers = static_cast<int>(state.range(1));
  media::VideoInfo v{ribbons[which].path, "bench.mkv", 1920, 80, 5, 60};
  for (auto _ : state) {
    auto r = media::checkLevel("ffmpeg", v, workers);
    if (!r) state.SkipWithError(r.error().message.c_str());
    else if (r->Level) state.SkipWithError("the raised copy was not found");
  }
  state.SetLabel(
      fmt::format("{}, {} workers", ribbons[which].name, workers ? workers : media::levelPool::workersFor(1920, 80)));
}
BENCHMARK(BM_CheckLevel)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The plain decode the check reads, for the analysis's share of the time.
void BM_Decode(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  media::VideoInfo v{ribbons[which].path, "bench.mkv", 1920, 80, 5, 60};
  for (auto _ : state) {
    auto r = media::decodeRGB({}, "ffmpeg", v, "fps=5,trim=duration=60",
                              [](std::span<const uint8_t>) { return core::Result<>(); });
    if (!r) state.SkipWithError(r.error().message.c_str());
  }
  state.SetLabel(ribbons[which].name);
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the wall time of each run for the ratios.
class ratioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      int which = 0, workers = -1;  // the decode alone has no worker count
      std::sscanf(r.run_name.args.c_str(), "%d/%d", &which, &workers);
      seconds[{which, workers}] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (ribbon& r : ribbons) r.path = makeSource(r);
  ratioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int i = 0; i < 2; ++i)
    if (seconds.count({i, 0}) && seconds.count({i, 1}) && seconds[{i, 0}] > 0)
      std::printf("%s: one worker %.0f ms, all workers %.0f ms: %.2f× as fast; the decode alone %.0f ms\n",
                  ribbons[i].name, seconds[{i, 1}], seconds[{i, 0}], seconds[{i, 1}] / seconds[{i, 0}],
                  seconds[{i, -1}]);
  for (const ribbon& r : ribbons) std::filesystem::remove(r.path);
  benchmark::Shutdown();
}
