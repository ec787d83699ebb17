// Smart render at 13408 × 80 against ffmpeg decoding the same source for it, and
// against ffmpeg's H.264 encode at that size: the renderer should never be the
// slowest stage and should reach at least 60 frames a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "core/proc.h"
#include "media/probe.h"
#include "media/smart_plan.h"
#include "media/smart_render.h"

namespace {

namespace fs = std::filesystem;
using namespace media;

constexpr int kOutW = 13408, kH = 80;
// The filter strings use kFrames / 25 as whole seconds. Keep this a multiple of 25: 260 would
// still make a 10 s source while the rates counted 260 frames.
constexpr int kFrames = 250;  // 10 s at 25 frames a second

struct fixture {
  fs::path dir;
  VideoInfo v;
  SmartPlan plan;
  Frame frame;
};

// Runs a command with its output dropped and tells only whether it started and ended well.
bool run(std::vector<std::string> argv) {
  auto r = core::proc::run({std::move(argv)}, {.onStderr = [](std::string_view) {}, .discardOut = true});
  return r && r->ok();
}

// The filter graph of a 6000 × 80 design: 15 side-by-side copies of a 400 × 80 picture.
std::string design() {
  // The first half names the copies and the second joins them:
  // "split=15[t0][t1]...[t14];[t0][t1]...[t14]hstack=15". The labels must come in the same number
  // on both sides, and 15 × 400 gives the 6000 pixels of width.
  std::string g = fmt::format("testsrc2=size=400x80:rate=25:duration={},split=15", kFrames / 25), stack;
  for (int i = 0; i < 15; ++i) {
    g += fmt::format("[t{}]", i);
    stack += fmt::format("[t{}]", i);
  }
  return g + ";" + stack + "hstack=15";
}

// The design planned for 13408 × 80.
const fixture& theFixture() {
  // The inner function runs once, at the first call, so the benchmarks share one source and one
  // plan. A failure ends the program, as there is nothing to measure without them.
  static fixture f = [] {
    fixture f;
    // The process id keeps two runs at the same time out of each other's folder.
    f.dir = fs::temp_directory_path() / fmt::format("smart-bench-{}", ::getpid());
    fs::create_directories(f.dir);
    std::string src = (f.dir / "design.mp4").string();
    if (!run({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-v", "error", "-filter_complex", design(), "-pix_fmt",
              "yuv420p", "-crf", "12", src})) {
      std::fprintf(stderr, "can't make the benchmark source\n");
      std::exit(1);
    }
    auto v = Probe("ffmpeg", src);
    // A failed probe is passed on as a failed plan, so the one check below reports both.
    auto plan = v ? PlanSmart("ffmpeg", *v, {kOutW, kH}) : core::Result<SmartPlan>(core::fail(v.error().message));
    if (!plan) {
      std::fprintf(stderr, "can't plan the benchmark source: %s\n", plan.error().message.c_str());
      std::exit(1);
    }
    f.v = *v;
    f.plan = std::move(*plan);
    // Three bytes a pixel at the plan's source width, the same layout that the decode benchmark
    // asks of ffmpeg with format=rgb24.
    f.frame.assign(static_cast<size_t>(f.plan.SrcW) * kH * 3, 128);
    // Fills the frame with scattered values that are the same on every run, so results can be
    // compared. The cast keeps bits 24 to 31 of the product: index 1 gives 158 and index 2 gives
    // 60.
    for (size_t i = 0; i < f.frame.size(); ++i) f.frame[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return f;
  }();
  return f;
}

void render(benchmark::State& state, bool gradient, bool resampled) {
  const fixture& f = theFixture();
  // A copy, since the fixture is shared: setting the flags on it directly would carry over into
  // the next benchmark.
  SmartPlan plan = f.plan;
  plan.Gradient = gradient;
  plan.Resampled = resampled;
  // Allocated once before the loop, so the timing covers the rendering alone. It holds 13408 × 80
  // × 3 = 3217920 bytes.
  std::vector<uint8_t> out(static_cast<size_t>(kOutW) * kH * 3);
  for (auto _ : state) {
    renderSmartFrame(plan, f.frame.data(), out.data(), 0);
    // Makes the output count as used, so the compiler can't drop the rendering.
    benchmark::DoNotOptimize(out.data());
  }
  // One item is one frame, which makes items_per_second the frame rate that the summary collects.
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderCopy(benchmark::State& s) { render(s, false, false); }
void BM_RenderGradient(benchmark::State& s) { render(s, true, false); }
void BM_RenderResampledGradient(benchmark::State& s) { render(s, true, true); }

// ffmpeg's own stages, timed as whole runs over the fixture's frames.
void ffmpegRun(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    // The clock covers the whole child process, its start included. The benchmarks that call this
    // are registered with UseManualTime, so the time set below is the one that counts.
    auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin", "-y", "-v", "error"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!run(argv)) state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  // Each run handles the whole source, so 3 iterations count as 750 frames.
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// Decodes and scales to the width and height that the renderer takes as input, then throws the
// pictures away through the null output.
void BM_FFmpegDecode(benchmark::State& state) {
  const fixture& f = theFixture();
  ffmpegRun(state,
            {"-i", ffmpegInput(f.v.Path), "-an", "-vf",
             fmt::format("fps=25,scale={}:{}:flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,format=rgb24",
                         f.plan.SrcW, kH),
             "-f", "null", "-"});
}

// The test pictures are generated inside the same command, so the measured time includes making
// them.
void BM_FFmpegEncodeH264(benchmark::State& state) {
  ffmpegRun(state,
            {"-f", "lavfi", "-i", fmt::format("testsrc2=size={}x{}:rate=25:duration={}", kOutW, kH, kFrames / 25),
             "-vf", "format=yuv420p", "-c:v", "libx264", "-profile:v", "main", "-preset", "slow", "-b:v", "10000k",
             "-f", "null", "-"});
}

BENCHMARK(BM_RenderCopy)->UseRealTime();
BENCHMARK(BM_RenderGradient)->UseRealTime();
BENCHMARK(BM_RenderResampledGradient)->UseRealTime();
// The iteration count and the kind of time become part of the reported name, which main looks up.
// Change them in both places.
BENCHMARK(BM_FFmpegDecode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpegEncodeH264)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the frames per second of each benchmark for the summary.
class summary : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> fps;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Only runs that carry the rate counter are kept, and a later run of the same name replaces
    // the earlier one.
    for (const Run& r : runs)
      if (auto it = r.counters.find("items_per_second"); it != r.counters.end()) fps[r.benchmark_name()] = it->second;
    // The base class still prints the usual table.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  summary s;
  benchmark::RunSpecifiedBenchmarks(&s);
  // These keys must match the full reported names, suffixes included. An unknown name gives 0,
  // because operator[] adds a missing entry.
  const double decode = s.fps["BM_FFmpegDecode/iterations:3/manual_time"];
  const double encode = s.fps["BM_FFmpegEncodeH264/iterations:1/manual_time"];
  for (const char* name : {"BM_RenderCopy", "BM_RenderGradient", "BM_RenderResampledGradient"}) {
    // A renderer at 120 frames/s against a decode at 40 prints as 3.0x.
    const double fps = s.fps[std::string(name) + "/real_time"];
    std::printf("%s: %.0f frames/s at %d x %d; %.1fx ffmpeg's decode, %.1fx its H.264 encode%s\n", name, fps, kOutW, kH,
                fps / decode, fps / encode, fps >= 60 ? "" : "  (below 60 frames/s)");
  }
  std::error_code ec;
  // Runs after the last benchmark, since the decode reads its source from this folder. With an
  // error code given, a failed removal is ignored.
  fs::remove_all(theFixture().dir, ec);
  benchmark::Shutdown();
}
