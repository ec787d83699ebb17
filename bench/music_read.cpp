// The analysis of a one-hour 48 kHz stereo MP3, cold (a fresh cache each time),
// against ffmpeg's own decode of the same file to 24 kHz mono f32le, alternating in
// one run. Prints both real-time factors and their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "core/proc.h"
#include "design/music.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 3600;

struct Fixture {
  fs::path dir;
  std::string mp3;
  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-music-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    mp3 = (dir / "hour.mp3").string();
    core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                      "aevalsrc=exprs='exp(-40*mod(t\\,0.5))*sin(2*PI*80*t)|0.3*sin(2*PI*440*t)':s=48000:d=3600",
                      "-c:a", "libmp3lame", "-b:a", "192k", mp3}},
                    {.onStderr = [](std::string_view) {}, .discardOut = true});
  }
  ~Fixture() { fs::remove_all(dir); }
};

double ours = 0, plain = 0, oursCPU = 0, plainCPU = 0;

// CPU seconds used so far by this process's threads and by its reaped children.
std::pair<double, double> cpuSeconds() {
  auto secs = [](int who) {
    struct rusage u;
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return {secs(RUSAGE_SELF), secs(RUSAGE_CHILDREN)};
}

void BM_MusicReadVsDecode(benchmark::State& state) {
  static Fixture f;
  app::app a("ffmpeg", "ffmpeg", "t");
  const std::vector<std::string> decode{"ffmpeg", "-hide_banner",  "-nostdin", "-v",    "error",
                                        "-i",     "file:" + f.mp3, "-vn",      "-ac",   "1",
                                        "-ar",    "24000",         "-f",       "f32le", "pipe:1"};
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    design::musicLibrary lib(a);
    auto c0 = cpuSeconds();
    auto t0 = clock::now();
    auto info = lib.musicRead(f.mp3);
    if (!info) return state.SkipWithError(info.error().message.c_str());
    auto t1 = clock::now();
    auto c1 = cpuSeconds();
    auto r = core::proc::run({decode}, {.onStderr = [](std::string_view) {}, .discardOut = true});
    if (!r || !r->ok()) return state.SkipWithError("ffmpeg failed");
    auto t2 = clock::now();
    auto c2 = cpuSeconds();
    oursCPU += c1.first - c0.first + c1.second - c0.second;
    plainCPU += c2.second - c1.second;
    ours += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
}

BENCHMARK(BM_MusicReadVsDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (ours > 0 && plain > 0) {
    std::printf("CPU seconds per run: musicRead (analysis and its ffmpeg) %.2f, plain decode %.2f\n", oursCPU / 3,
                plainCPU / 3);
    std::printf(
        "musicRead: %.0f× real time; plain decode: %.0f× real time; musicRead / plain decode: %.3f (goal: well "
        "over 300×, at most 2)\n",
        3 * kSeconds / ours, 3 * kSeconds / plain, ours / plain);
  }
  benchmark::Shutdown();
}
