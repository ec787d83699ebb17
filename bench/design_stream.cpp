// Stream ingest: 13408 × 80 RGBA frames sent in 48 MB batches to the real program
// (build/lumastrider, started with its own folders) into a frame stream, against plain
// ffmpeg reading the same frames from a raw file with the stream's arguments, without
// and with a track whose right channel the stream keeps as timecode. Also prints the
// program's peak memory growth while a stream runs.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include <httplib.h>

#include "bench/alternate.h"
#include "bench/program.h"
#include "core/json.h"
#include "core/proc.h"
#include "design/stream.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 13408, H = 80, Frames = 100;
constexpr size_t FrameBytes = size_t(W) * H * 4;
constexpr int PerBatch = 48000000 / FrameBytes;

// Peak resident memory of a process in KiB since the last reset.
long peakKiB(int pid) {
  std::ifstream in(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}
void resetPeak(int pid) { std::ofstream(fmt::format("/proc/{}/clear_refs", pid)) << "5"; }

struct Fixture {
  fs::path dir;
  std::string raw, track;
  std::string batch;  // one batch of frames, a moving gradient
  std::string host, token;
  int port = 0, pid = 0;
  double growthMiB = 0;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-stream-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    batch.resize(FrameBytes * PerBatch);
    for (size_t i = 0; i < batch.size(); ++i) batch[i] = char((i / 4 + i / FrameBytes * 7) % 251);
    raw = (dir / "frames.rgba").string();
    std::ofstream out(raw, std::ios::binary);
    for (int sent = 0; sent < Frames; sent += PerBatch)
      out.write(batch.data(), std::streamsize(FrameBytes * std::min(PerBatch, Frames - sent)));
    track = (dir / "track.wav").string();
    (void)core::proc::run(
        {{"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=3", "-ac", "2", "-ar", "48000", track}},
        {.onStderr = [](std::string_view) {}, .discardOut = true});
    const bench::programRun run = bench::startProgram(dir);
    token = run.token;
    port = run.port;
    pid = run.pid;
  }
  // A signal, not a request: at exit the HTTP client's own statics may already be gone.
  ~Fixture() {
    if (pid > 0) ::kill(pid, SIGTERM);
    fs::remove_all(dir);
  }

  design::streamOpen open(bool music) const {
    design::streamOpen o{.Name = "Bench", .Folder = dir.string(), .W = W, .H = H, .FPS = 50, .Frames = Frames};
    if (music) o.Music = design::streamMusic{.Path = track, .From = 0, .Ltc = 2};
    return o;
  }
  // The open body; with music the track goes in with timecode on its right channel.
  std::string openBody(bool music) const {
    std::string withMusic = music ? R"(,"music":{"path":")" + track + R"(","from":0,"ltc":2})" : "";
    return R"({"name":"Bench","folder":")" + dir.string() + R"(","w":13408,"h":80,"fps":50,"frames":100)" + withMusic +
           "}";
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One stream of all frames through the program; an error text, or empty.
std::string streamOnce(Fixture& f, bool music) {
  if (f.port == 0) return "the program did not start";
  httplib::Client cli("127.0.0.1", f.port);
  cli.set_read_timeout(600);
  cli.set_write_timeout(600);
  httplib::Headers token{{"X-Token", f.token}};
  resetPeak(f.pid);
  long base = peakKiB(f.pid);
  auto o = cli.Post("/api/design/stream/open", token, f.openBody(music), "application/json");
  if (!o || o->status != 200) return "open failed";
  std::string id = (*core::json::parse(o->body))["id"];
  for (int sent = 0; sent < Frames; sent += PerBatch) {
    size_t n = FrameBytes * std::min(PerBatch, Frames - sent);
    // A content provider sends the batch straight from its buffer; Post with a body copies it first.
    auto r = cli.Post(
        "/api/design/stream/frames?id=" + id, token, n,
        [&](size_t offset, size_t length, httplib::DataSink& sink) {
          return sink.write(f.batch.data() + offset, length);
        },
        "application/octet-stream");
    if (!r || r->status != 200) return "frames failed: " + (r ? r->body : httplib::to_string(r.error()));
  }
  auto c = cli.Post("/api/design/stream/close", token, R"({"id":")" + id + R"("})", "application/json");
  if (!c || c->status != 200) return "close failed";
  f.growthMiB = std::max(f.growthMiB, double(peakKiB(f.pid) - base) / 1024);
  return "";
}

// Plain ffmpeg with the stream's arguments reading the same frames from the raw file.
std::string plainOnce(Fixture& f, bool music) {
  std::vector<std::string> argv{"ffmpeg"};
  auto args = design::streamArgs(f.open(music), (f.dir / "plain.mov").string());
  for (auto& a : args)
    if (a == "pipe:0") a = "file:" + f.raw;
  argv.insert(argv.end(), args.begin(), args.end());
  return bench::runPlain(argv);
}

bench::Alternation timing, musicTiming;

void BM_StreamVsPlain(benchmark::State& state) {
  auto& f = fixture();
  timing.run(
      state, [&] { return streamOnce(f, false); }, [&] { return plainOnce(f, false); });
}

void BM_StreamMusicVsPlain(benchmark::State& state) {
  auto& f = fixture();
  musicTiming.run(
      state, [&] { return streamOnce(f, true); }, [&] { return plainOnce(f, true); });
}

BENCHMARK(BM_StreamVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StreamMusicVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  timing.print("Stream ingest", 1.15);
  musicTiming.print("Stream ingest with music and timecode", 1.15);
  if (timing.ours > 0 && timing.plain > 0) {
    std::printf("Peak memory growth of the program: %.1f MiB (%.1f frames; a batch is %d)\n", fixture().growthMiB,
                fixture().growthMiB * 1048576 / double(FrameBytes), PerBatch);
  }
  benchmark::Shutdown();
}
