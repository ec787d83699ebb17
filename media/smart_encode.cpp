// The smart-extend encode: decoder, renderer and encoder, one frame at a time.
#include "media/smart_encode.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/proc.h"
#include "core/text.h"
#include "media/encode.h"
#include "media/ffmpeg_args.h"
#include "media/madewith.h"
#include "media/smart_plan.h"
#include "media/smart_render.h"

namespace media {

namespace {

// Two ffmpeg processes are joined by a render loop: one decodes the source to raw RGB, each frame
// is rendered in memory at the plan's output size, and the other encodes the result into the
// requested files. EncodeSmart runs the decoder inside the encoder's feeder, so the loop holds one
// source and one output frame at a time. Raw video has no header, so the argument builders and the
// loop must agree on frame size, pixel format and rate. Outcomes are collected during the run and
// judged in a fixed order afterwards.
constexpr const char* kScaleFlags = "accurate_rnd+full_chroma_int+full_chroma_inp";

std::string tail(const app::lineLogger& l) { return std::string(core::jsTrim(l.String())); }

}  // namespace

std::vector<std::string> smartDecodeArgs(const VideoInfo& v, const SmartPlan& plan, double r,
                                         const screens::Options& o) {
  std::vector<std::string> a{"-hide_banner", "-nostdin", "-v", "error"};
  // -stream_loop applies to the input that follows, so it must come before -i. It repeats the
  // source without end, and only the -t added below stops the decoder.
  if (o.Duration > 0) a.insert(a.end(), {"-stream_loop", "-1"});
  a.insert(a.end(), {"-i", ffmpegInput(v.Path)});
  if (o.Duration > 0) a.insert(a.end(), {"-t", fmt::format("{:.3f}", o.Duration)});
  // The fps filter gives a constant rate, which lets the loop take i / r as the time of frame i.
  // The scale makes each frame exactly SrcW × H × 3 bytes, the amount the loop reads at once.
  a.insert(a.end(),
           {"-an", "-vf",
            fmt::format("fps={},scale={}:{}:flags=bicubic+{},format=rgb24", fmtFPS(r), plan.SrcW, plan.H, kScaleFlags),
            "-f", "rawvideo", "pipe:1"});
  return a;
}

std::vector<std::string> smartEncodeArgs(const VideoInfo& v, const SmartPlan& plan, double r, const audioSetup& audio,
                                         const screens::Options& o, const screens::Outputs& files) {
  std::vector<std::string> a = rawFrameInput("rgb24", plan.OutW, plan.H, r);
  a.insert(a.end(), audio.inputs.begin(), audio.inputs.end());
  if (!audio.graph.empty()) a.insert(a.end(), {"-filter_complex", audio.graph});
  const std::string bt601 = fmt::format("scale=out_color_matrix=bt601:out_range=tv:flags=bicubic+{}", kScaleFlags);
  // Counts only the outputs really written, so audio.maps is indexed by position among the
  // requested files. Without an H.264 file, HAP takes map 0 and ProRes map 1. EncodeSmart passes
  // the same count to prepareAudio.
  size_t next = 0;
  auto add = [&](std::string_view kind, const std::string& path, const std::string& filter) {
    if (path.empty()) return;
    auto out = outputArgs(kind, path, "0:v", audio.maps.at(next++), r, filter, o, v.Duration);
    a.insert(a.end(), out.begin(), out.end());
  };
  add("h264", files.H264, bt601 + ",format=yuv420p");
  add("hap", files.HAP, "format=rgba");
  add("prores", files.ProRes, bt601 + ",format=yuv422p10le," + std::string(kProResParams));
  return a;
}

core::Result<> EncodeSmart(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& v, const SmartPlan& plan,
                           const ProgressFunc& progress, const screens::Options& o, const screens::Outputs& files) {
  if (auto ok = smartFits(plan.SrcW, plan.OutW, plan.H); !ok) return ok;
  const double r = encodeRate(v, o);
  const int n = !files.H264.empty() + !files.HAP.empty() + !files.ProRes.empty();
  auto audio = prepareAudio(v, n, r, o);
  if (!audio) return std::unexpected(audio.error());
  // Cleans up the audio setup on every return from here on. It is declared after audio, so it is
  // destroyed first and its reference is still valid.
  struct Cleanup {
    const audioSetup& a;
    ~Cleanup() { a.cleanup(); }
  } cleanup{*audio};

  const double length = o.Duration > 0 ? o.Duration : v.Duration;
  // An estimate for progress and the log only; the loop ends when the decoder's output does.
  const double frames = length * r;
  std::vector<std::string> dec = smartDecodeArgs(v, plan, r, o);
  std::vector<std::string> enc = smartEncodeArgs(v, plan, r, *audio, o, files);
  app::logf(app::kCmd, "{}", app::cmdLine(ffmpeg, dec));
  app::logf(app::kCmd, "{}", app::cmdLine(ffmpeg, enc));
  app::logf(app::kInfo, "Smart extend: reading {} × {} frames, writing {} × {}", plan.SrcW, plan.H, plan.OutW, plan.H);

  // The decoder ends with the job, and also when the encoder is gone: then it is
  // killed rather than drained.
  std::stop_source decStop;
  std::stop_callback follow(stop, [&] { decStop.request_stop(); });
  app::lineLogger encLog, decLog;
  // Stays empty when the feeder never ran, which differs from a decoder that ran and failed, so
  // the checks below test for a value first.
  std::optional<core::Result<core::proc::Exit>> decRun;
  std::optional<core::Error> writeErr;
  int64_t i = 0;

  auto loop = [&](int in, int fd) {
    std::vector<uint8_t> src(static_cast<size_t>(plan.SrcW) * plan.H * 3);
    std::vector<uint8_t> out(static_cast<size_t>(plan.OutW) * plan.H * 3);
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto lastLog = start;
    // A short read ends the loop, whether at the end of the stream or within a frame; a partial
    // frame is never rendered.
    while (core::proc::readFull(fd, src.data(), src.size()) == src.size()) {
      double t = static_cast<double>(i) / r;
      // A looped source runs past its own length, while scene starts are in source time. With a 10
      // s source at 25 fps, frame 300 is at 12 s and is rendered as 2 s.
      if (v.Duration > 0) t = std::fmod(t, v.Duration);
      renderSmartFrame(plan, src.data(), out.data(), t);
      if (!core::proc::writeFull(in, out.data(), out.size())) {
        writeErr = core::Error{fmt::format("couldn't write a frame to ffmpeg: {}", std::strerror(errno))};
        decStop.request_stop();
        return;
      }
      ++i;
      // Capped at 0.99 because the encoder still has to finish and an MP4 copy may follow; 1 is
      // reported only after both succeeded.
      if (frames > 0 && i % 10 == 0) progress(std::min(0.99, static_cast<double>(i) / frames));
      const auto now = clock::now();
      if (now - lastLog > std::chrono::seconds(2)) {
        const double secs = std::chrono::duration<double>(now - start).count();
        app::logf(app::kFF, "frame={} of {:.0f} fps={:.1f}", i, frames, static_cast<double>(i) / secs);
        lastLog = now;
      }
    }
  };

  auto argv = [&](const std::vector<std::string>& args) {
    std::vector<std::string> a{ffmpeg};
    a.insert(a.end(), args.begin(), args.end());
    return core::proc::Command{std::move(a)};
  };
  // The decoder's run sits inside the feeder, so the encoder's input stays in use until decoding
  // has ended, and decRun is set before the results are read.
  auto encRun = core::proc::run(
      argv(enc),
      {.feeder =
           [&](int in) {
             decRun = core::proc::run(
                 argv(dec),
                 {.reader = [&](int fd) { loop(in, fd); }, .onStderr = [&](std::string_view s) { decLog.Write(s); }},
                 decStop.get_token());
           },
       .onStderr = [&](std::string_view s) { encLog.Write(s); }},
      stop);

  // Checked first, because a stop reaches both processes and their exits would otherwise look like
  // encoding or decoding errors.
  if (stop.stop_requested()) return core::fail("cancelled");
  if (!encRun) return std::unexpected(encRun.error());
  // A decoder that could not start: the encoder has had its input closed and ended.
  if (decRun && !*decRun && !decStop.stop_requested()) return std::unexpected(decRun->error());
  // Comes before writeErr, since a failed write is often just the result of the encoder quitting,
  // and its own log tells why.
  if (!encRun->ok()) return core::failf("encoding failed: {}", tail(encLog));
  if (decRun && *decRun && !(*decRun)->ok()) return core::failf("decoding failed: {}", tail(decLog));
  if (writeErr) return std::unexpected(*writeErr);
  // Clean exits don't prove that a picture was written: a decoder that delivers less than one full
  // frame leaves i at 0.
  if (i == 0) return core::fail("no frames were decoded");
  if (!files.MP4.empty())
    if (auto e = copyAsMP4(stop, ffmpeg, v, files.H264, files.MP4, o); !e) return e;
  progress(1);
  return {};
}

}  // namespace media
