#include "design/music_decode.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "core/text.h"
#include "design/analyser_pool.h"
#include "design/ltc_reader.h"
#include "media/probe.h"

namespace design {

namespace {

constexpr int kLtcRate = 48000, kLtcChannels = 2;
constexpr double kLtcSeconds = 20, kMusicSeconds = 3600;
constexpr size_t kReadBuffer = 64 << 10;
constexpr size_t kBlockBytes = kHop * sizeof(float);  // 960 bytes, 10 ms at 24 kHz

// The options of one f32le output of channels at rate, through filter when not empty.
std::vector<std::string> pcmOutput(int channels, int rate, const std::string& filter) {
  std::vector<std::string> out{"-vn", "-sn", "-dn"};
  if (!filter.empty()) out.insert(out.end(), {"-af", filter});
  out.insert(out.end(), {"-ac", std::to_string(channels), "-ar", std::to_string(rate), "-f", "f32le"});
  return out;
}

core::proc::Command pcmInput(const std::string& ffmpeg, const std::string& path, double seconds) {
  return {
      {ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-t", core::fmtNum(seconds), "-i", media::ffmpegInput(path)}};
}

// Reads fd through a 64 KiB buffer in blocks of kHop samples, and a shorter last block
// with the whole samples it holds, into pool; stops at the first error, the end or a stop.
void readBlocks(int fd, std::stop_token stop, analyserPool& pool) {
  std::vector<char> buf(kReadBuffer);
  size_t have = 0;
  std::vector<float> block(kHop);
  for (;;) {
    if (stop.stop_requested()) return;
    ssize_t n = ::read(fd, buf.data() + have, buf.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += size_t(n);
    size_t at = 0;
    for (; have - at >= kBlockBytes; at += kBlockBytes) {
      std::memcpy(block.data(), buf.data() + at, kBlockBytes);
      pool.push(block);
    }
    std::memmove(buf.data(), buf.data() + at, have - at);
    have -= at;
  }
  if (size_t whole = have / sizeof(float); whole > 0) {
    std::memcpy(block.data(), buf.data(), whole * sizeof(float));
    pool.push(std::span<const float>(block.data(), whole));
  }
}

// Reads at most n samples from fd.
std::vector<float> readSamples(int fd, size_t n) {
  std::vector<float> s(n);
  s.resize(core::proc::readFull(fd, s.data(), n * sizeof(float)) / sizeof(float));
  return s;
}

// The analysis reader of one decode: the frames of what comes until a stop, all made.
std::function<void(int fd)> analyse(musicAnalyser& an, std::stop_token stop) {
  return [&an, stop](int fd) {
    analyserPool pool(an, analyserPool::defaultWorkers());
    readBlocks(fd, stop, pool);
    pool.finish();
  };
}

}  // namespace

pcmEnd pcmCmd(std::stop_token stop, const std::string& ffmpeg, const std::string& path, int channels, int rate,
              const std::string& filter, double seconds, const std::function<void(int fd)>& reader) {
  core::proc::Command cmd = pcmInput(ffmpeg, path, seconds);
  const auto out = pcmOutput(channels, rate, filter);
  cmd.argv.insert(cmd.argv.end(), out.begin(), out.end());
  cmd.argv.push_back("pipe:1");
  pcmEnd end{core::fail(""), {}};
  core::proc::Io io;
  io.reader = reader;
  io.onStderr = [&](std::string_view s) { end.errors.append(s); };
  end.exit = core::proc::run(cmd, std::move(io), stop);
  return end;
}

trackSound decodeTrack(std::stop_token stop, const std::string& ffmpeg, const std::string& path) {
  // One ffmpeg decodes the track once for two outputs: the mixed-down sound for the
  // analysis and the first 20 s as two channels for the timecode search, trimmed where
  // an input limit would cut it and flushed packet by packet, so the search has its
  // 960,000 frames while the analysis goes on. Timecode found on a channel makes that
  // analysis the wrong one: the decode is stopped and the other channel decoded alone.
  trackSound t;
  std::stop_source timecode;
  std::stop_callback limit(stop, [&] { timecode.request_stop(); });
  core::proc::Command cmd = pcmInput(ffmpeg, path, kMusicSeconds);
  auto output = [&](const std::vector<std::string>& options, const char* pipe) {
    cmd.argv.insert(cmd.argv.end(), options.begin(), options.end());
    cmd.argv.push_back(pipe);
  };
  output(pcmOutput(1, kMusicRate, ""), "pipe:1");
  auto search = pcmOutput(kLtcChannels, kLtcRate, "atrim=duration=" + core::fmtNum(kLtcSeconds));
  search.insert(search.end(), {"-flush_packets", "1"});
  output(search, "pipe:3");

  core::proc::Io io;
  io.reader = analyse(t.an, timecode.get_token());
  io.moreReaders = {[&](int fd) {
    // Any failure here only means that no timecode was found.
    const auto s = readSamples(fd, size_t(kLtcSeconds * kLtcRate * kLtcChannels));
    t.ltc = findLTC(s, kLtcChannels, kLtcRate);
    if (t.ltc) timecode.request_stop();
  }};
  io.onStderr = [&](std::string_view s) { t.end.errors.append(s); };
  t.end.exit = core::proc::run(cmd, std::move(io), timecode.get_token());
  if (!t.ltc) return t;

  t.an = newMusicAnalyser();
  t.end = pcmCmd(stop, ffmpeg, path, 1, kMusicRate, fmt::format("pan=mono|c0=c{}", 1 - t.ltc->channel), kMusicSeconds,
                 analyse(t.an, stop));
  return t;
}

}  // namespace design
