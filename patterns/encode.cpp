/*
 * Turns one prepared pattern into video files by piping its raw frames into ffmpeg. makePattern
 * derives the options, prepares sound for the number of files to encode, builds one command line
 * with patternArgs and feeds the frames through a callback. Sound maps are matched to files by
 * position, in the order H.264, HAP, ProRes, so the count in encodedFiles and the list in
 * patternArgs have to agree. The MP4 is not encoded here but copied from the H.264 file once that
 * is finished.
 */
#include "patterns/encode.h"

#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/text.h"
#include "media/encode.h"
#include "media/madewith.h"
#include "media/probe.h"
#include "media/stitch.h"

namespace patterns {

namespace {

// Counts the encoded files (the MP4 copy is remuxed afterwards).
int encodedFiles(const screens::Outputs& outs) { return !outs.H264.empty() + !outs.HAP.empty() + !outs.ProRes.empty(); }

// A source that stands for the generator: its rate and length, and no sound.
media::VideoInfo patternSource(const patternGen& g, const screens::Options& opt) {
  media::VideoInfo v;
  v.FPS = g.fps;
  v.Duration = opt.Duration;
  v.HasAudio = false;
  return v;
}

// No width or height is given, so the filter keeps the size and only converts colour, from RGB to
// limited-range BT.601.
constexpr std::string_view kScale =
    "scale=out_color_matrix=bt601:out_range=tv:flags=neighbor+accurate_rnd+full_chroma_int";

}  // namespace

std::string fpsArg(double fps) {
  // The tolerance also catches rates written with fewer digits, such as 23.98, yet leaves a true
  // 30 alone, which is 0.03 from 29.97.
  if (std::abs(fps - 29.97) <= 0.01) return "30000/1001";
  if (std::abs(fps - 59.94) <= 0.01) return "60000/1001";
  if (std::abs(fps - 23.976) <= 0.01) return "24000/1001";
  return core::fmtNum(fps);
}

screens::Options patternOptions(const patternGen& g, screens::Options opt) {
  // Taken from the whole number of frames, not the length asked for, so it matches what is fed:
  // 250 frames at 25 give 10 seconds.
  opt.Duration = double(g.frames) / g.fps;
  opt.TC = g.p.Kind == "sync";
  if (opt.TC) opt.TCStart = g.p.TCStart;
  if (g.stripe) {
    // The stacked rows, padding included, are what gets encoded, so the bitrate is worked out from
    // that size and not from w × h.
    const screens::Size size = g.outSize();
    opt.BitrateMbps = media::stitchBitrate(size.W, size.H, opt);
  }
  return opt;
}

core::Result<std::vector<std::string>> patternArgs(const patternGen& g, const screens::Options& opt,
                                                   const media::audioSetup& audio, const screens::Outputs& outs) {
  // Holds pointers into outs, so nothing is copied; the index in this list also picks the sound
  // map.
  std::vector<std::pair<std::string_view, const std::string*>> files;
  if (!outs.H264.empty()) files.emplace_back("h264", &outs.H264);
  if (!outs.HAP.empty()) files.emplace_back("hap", &outs.HAP);
  if (!outs.ProRes.empty()) files.emplace_back("prores", &outs.ProRes);
  if (files.empty()) return core::fail("no file types to make");

  const screens::Size size = g.outSize();
  // Raw video has no header, so pixel format, size and rate have to be stated before the -i they
  // belong to, and the size must equal that of the fed pictures.
  std::vector<std::string> a{"-hide_banner",
                             "-y",
                             "-progress",
                             "pipe:1",
                             "-nostats",
                             "-f",
                             "rawvideo",
                             "-pix_fmt",
                             "rgb24",
                             "-s",
                             fmt::format("{}x{}", size.W, size.H),
                             "-framerate",
                             fpsArg(g.fps),
                             "-i",
                             "pipe:0"};
  // Sound inputs follow the pipe, which keeps the picture as input 0, the one that "0:v" names
  // below.
  a.insert(a.end(), audio.inputs.begin(), audio.inputs.end());
  if (!audio.graph.empty()) a.insert(a.end(), {"-filter_complex", audio.graph});
  for (size_t i = 0; i < files.size(); ++i) {
    const auto [kind, path] = files[i];
    std::string filter;
    if (kind == "h264") filter = std::string(kScale) + ",format=yuv420p";
    else if (kind == "prores") filter = std::string(kScale) + ",format=yuv422p10le";
    // An empty filter is passed for HAP. maps.at throws if the sound was prepared for fewer files
    // than are listed.
    auto o = media::outputArgs(kind, *path, "0:v", audio.maps.at(i), g.fps, filter, opt);
    a.insert(a.end(), o.begin(), o.end());
  }
  return a;
}

// The generator is const here, so its prepare must have run before the call.
core::Result<> makePattern(std::stop_token stop, const std::string& ffmpeg, const patternGen& g,
                           const media::ProgressFunc& progress, const screens::Options& partOpt,
                           const screens::Outputs& outs) {
  const screens::Options opt = patternOptions(g, partOpt);
  const int n = encodedFiles(outs);
  // Checked before prepareAudio, so that this failure leaves no sound setup to clean up.
  if (n == 0) return core::fail("no file types to make");
  const media::VideoInfo src = patternSource(g, opt);
  auto audio = media::prepareAudio(src, n, g.fps, opt);
  if (!audio) return std::unexpected(audio.error());
  // Releases the sound setup on every return from here on, and not before the ffmpeg run that uses
  // it has ended.
  struct Cleanup {
    const media::audioSetup& a;
    ~Cleanup() { a.cleanup(); }
  } cleanup{*audio};

  auto args = patternArgs(g, opt, *audio, outs);
  if (!args) return std::unexpected(args.error());

  // One frame buffer and one output buffer; an unchanging picture is drawn once.
  auto feed = [&](media::ByteWriter& w) -> core::Result<> {
    // Declared outside the loop so their memory is reused from frame to frame; pic points into one
    // of them.
    std::vector<uint8_t> frameBuf, outBuf;
    const std::vector<uint8_t>* pic = nullptr;
    const bool still = g.isStill();
    for (int64_t i = 0; i < g.frames; ++i) {
      if (stop.stop_requested()) return core::fail("cancelled");
      // A still is drawn for frame 0 only, and the same bytes are then written g.frames times.
      if (!pic || !still) pic = &g.out(i, frameBuf, outBuf);
      if (auto e = w.Write(pic->data(), pic->size()); !e) return e;
    }
    return {};
  };
  if (auto e = media::runFFmpegFeed(stop, ffmpeg, *args, progress, feed, opt.Duration); !e) return e;
  // Reads the finished H.264 file, so it can only follow a successful feed.
  if (!outs.MP4.empty()) {
    if (auto e = media::copyAsMP4(stop, ffmpeg, src, outs.H264, outs.MP4, opt); !e) return e;
  }
  progress(1);
  return {};
}

}  // namespace patterns
