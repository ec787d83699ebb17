// A video placed in a design (30 s of 1920 × 1080 at 25 fps, pictures 960 × 540) decoded
// into the cache from open to done (the probe included), against the plain decoder
// command with the same arguments.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "bench/alternate.h"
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

bench::Alternation timing;

void BM_VideoVsPlain(benchmark::State& state) {
  static Fixture f;
  app::app a("ffmpeg", "ffmpeg", std::string(32, '0'));
  design::videoTable table(a);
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
      if (!s) return core::fail("the clip is gone");
      if (s->done || !s->error.empty()) return *s;
      std::this_thread::sleep_for(5ms);
    }
  };
  auto decodePlain = [&](const design::videoClip& c) {
    std::vector<std::string> argv{"ffmpeg"};
    const auto args = design::videoArgs(c, (f.dir / "plain").string(), c.duration);
    fs::create_directories(f.dir / "plain");
    argv.insert(argv.end(), args.begin(), args.end());
    auto e = bench::runPlain(argv);
    fs::remove_all(f.dir / "plain");
    return e;
  };
  auto first = decodeOurs();  // the clip the plain command decodes like
  if (!first) return state.SkipWithError(first.error().message.c_str());
  timing.run(
      state,
      [&]() -> std::string {
        auto c = decodeOurs();
        return c && c->done ? "" : "the decode failed";
      },
      [&] { return decodePlain(*first); });
}

BENCHMARK(BM_VideoVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runAndPrint(argc, argv, timing, "Video decode", 1.05); }
