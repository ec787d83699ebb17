// The analysis of a one-hour 48 kHz stereo MP3, cold (a fresh cache each time),
// against ffmpeg's own decode of the same file to 24 kHz mono f32le, alternating in
// one run. Prints their ratio, both real-time factors and the CPU each used.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <sys/resource.h>

#include <filesystem>

#include "bench/alternate.h"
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

bench::Alternation timing;
double oursCPU = 0, plainCPU = 0;

// CPU seconds used so far by this process's threads and by its reaped children.
double cpuSeconds() {
  auto secs = [](int who) {
    struct rusage u;
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return secs(RUSAGE_SELF) + secs(RUSAGE_CHILDREN);
}

// Runs fn and adds the CPU seconds it took to total.
template <class F>
std::string cpuTimed(double& total, F&& fn) {
  const double c0 = cpuSeconds();
  std::string e = fn();
  total += cpuSeconds() - c0;
  return e;
}

// One analysis through a fresh cache, so that every round analyses the file.
std::string analyseOnce(const Fixture& f) {
  app::app a("ffmpeg", "ffmpeg", "t");
  design::musicLibrary lib(a);
  auto info = lib.musicRead(f.mp3);
  return info ? "" : info.error().message;
}

std::vector<std::string> decodeArgs(const Fixture& f) {
  return {"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-i",    "file:" + f.mp3, "-vn", "-ac",
          "1",      "-ar",          "24000",    "-f", "f32le", "pipe:1"};
}

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void BM_MusicReadVsDecode(benchmark::State& state) {
  const Fixture& f = fixture();
  timing.run(
      state, [&] { return cpuTimed(oursCPU, [&] { return analyseOnce(f); }); },
      [&] { return cpuTimed(plainCPU, [&] { return bench::runPlain(decodeArgs(f)); }); });
}

// The same decode with its samples read through a pipe by this process, as the analysis
// reads them: the cost of carrying 345 MB of samples out of ffmpeg counts on both sides.
bench::Alternation piped;

void BM_MusicReadVsPipedDecode(benchmark::State& state) {
  const Fixture& f = fixture();
  piped.run(
      state, [&] { return analyseOnce(f); },
      [&]() -> std::string {
        auto r = core::proc::run({decodeArgs(f)}, {.reader =
                                                       [](int fd) {
                                                         std::vector<char> buf(64 << 10);
                                                         while (core::proc::readFull(fd, buf.data(), buf.size()) > 0) {}
                                                       },
                                                   .onStderr = [](std::string_view) {}});
        return r && r->ok() ? "" : "ffmpeg failed";
      });
}

BENCHMARK(BM_MusicReadVsDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MusicReadVsPipedDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::runAndPrint(argc, argv, timing, "musicRead", 1.05);
  piped.print("musicRead", 1.05, "plain ffmpeg read through a pipe");
  if (const double rounds = double(timing.ratios.size()); rounds > 0) {
    std::printf("CPU seconds per run: musicRead (analysis and its ffmpeg) %.2f, plain decode %.2f\n", oursCPU / rounds,
                plainCPU / rounds);
    std::printf("musicRead: %.0f× real time; plain decode: %.0f× real time\n", rounds * kSeconds / timing.ours,
                rounds * kSeconds / timing.plain);
  }
  return 0;
}
