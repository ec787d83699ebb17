// A video placed in a design (30 s of 1920 × 1080 at 25 fps, pictures 960 × 540) decoded
// into the cache from open to done (the probe included), against the plain decoder
// command with the same arguments.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "core/json.h"
#include "core/proc.h"
#include "design/video_clip.h"
#include "design/videos.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Fixture {
  fs::path dir;
  std::string source;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-video-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    source = (dir / "source.mp4").string();
    auto r = core::proc::run({{"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t",
                               "30", "-pix_fmt", "yuv420p", source}});
    if (!r || !r->ok()) std::abort();
  }
  ~Fixture() { fs::remove_all(dir); }
};

double ours = 0, plain = 0;

void BM_VideoVsPlain(benchmark::State& state) {
  static Fixture f;
  app::app a("ffmpeg", "ffmpeg", std::string(32, '0'));
  design::videoTable table(a);
  using clock = std::chrono::steady_clock;
  int64_t round = 0;
  // One decode through the table, from open to done.
  auto decodeOurs = [&]() -> core::Result<design::videoClip> {
    // A new modification time is a new key, so every round decodes afresh.
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++round, 0}};
    ::utimensat(AT_FDCWD, f.source.c_str(), times, 0);
    auto clip = table.videoOpen(f.source, 540);
    if (!clip) return std::unexpected(clip.error());
    const std::string id = (*clip)["id"];
    for (;;) {
      auto s = table.clipOf(id);
      if (!s || s->done || !s->error.empty()) return *s;
      std::this_thread::sleep_for(5ms);
    }
  };
  auto decodePlain = [&](const design::videoClip& c) {
    std::vector<std::string> argv{"ffmpeg"};
    const auto args = design::videoArgs(c, (f.dir / "plain").string(), c.duration);
    fs::create_directories(f.dir / "plain");
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = core::proc::run({argv}, {.onStderr = [](std::string_view) {}, .discardOut = true});
    fs::remove_all(f.dir / "plain");
    return r && r->ok();
  };
  auto first = decodeOurs();  // the clip the plain command decodes like
  if (!first) return state.SkipWithError(first.error().message.c_str());
  // The two alternate, each going first in turn, so that a busy machine weighs on both alike.
  for (auto _ : state) {
    const bool plainFirst = round % 2 == 0;
    auto t0 = clock::now();
    if (plainFirst && !decodePlain(*first)) return state.SkipWithError("ffmpeg failed");
    auto t1 = clock::now();
    if (auto c = decodeOurs(); !c || !c->done) return state.SkipWithError("the decode failed");
    auto t2 = clock::now();
    if (!plainFirst && !decodePlain(*first)) return state.SkipWithError("ffmpeg failed");
    auto t3 = clock::now();
    ours += std::chrono::duration<double>(t2 - t1).count();
    plain += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
  }
  state.counters["ours_s"] = ours / double(state.iterations());
  state.counters["plain_s"] = plain / double(state.iterations());
}

BENCHMARK(BM_VideoVsPlain)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (ours > 0 && plain > 0) std::printf("Video decode / plain ffmpeg: %.3f (goal: at most 1.05)\n", ours / plain);
  benchmark::Shutdown();
}
