/*
 * Cuts a wide ribbon into rows of 1920 px and lays them one below the other on a black HD frame.
 * stripRows gives the row count that both the note and the graph rely on, so the two agree on it.
 * makeStripped puts the graph into one ffmpeg run, while strippedFor only derives the file names.
 * The height limit is applied in stripNote alone: stripGraph doesn't check that the rows fit, so
 * that is up to its caller.
 */
#include "media/strip.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "core/text.h"
#include "media/encode.h"
#include "media/ltc.h"
#include "media/madewith.h"
#include "media/probe.h"

namespace media {

namespace {

constexpr int64_t kStripW = 1920, kStripH = 1080;

// Returns path without suffix when it ends with it (exactly), else path.
std::string cut(const std::string& path, std::string_view suffix) {
  return path.ends_with(suffix) ? path.substr(0, path.size() - suffix.size()) : path;
}

}  // namespace

screens::Outputs strippedFor(const screens::Outputs& o) {
  screens::Outputs out;
  // The names come from the first path that is set, in the order H.264, HAP, ProRes. Only an H.264
  // path passes on its extension and can bring an MP4 copy.
  if (!o.H264.empty()) {
    size_t slash = o.H264.find_last_of('/');
    size_t dot = o.H264.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/o.d/Goal" has no extension, so the suffix
    // goes at the end.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = o.H264.size();
    std::string stem = o.H264.substr(0, dot) + "_STRIPPED_1920x1080";
    out.H264 = stem + o.H264.substr(dot);
    if (!o.MP4.empty()) out.MP4 = stem + ".mp4";
  } else if (!o.HAP.empty()) {
    out.H264 = cut(o.HAP, "_HAP.mov") + "_STRIPPED_1920x1080.mov";
  } else {
    out.H264 = cut(o.ProRes, "_ProRes.mov") + "_STRIPPED_1920x1080.mov";
  }
  return out;
}

// Rounds (w + s) / 1920 up, since the first row loses s columns: 13408 needs 7 rows, but 8 when s
// is 100.
int64_t stripRows(int64_t w, int64_t s) { return (w + s + kStripW - 1) / kStripW; }

std::string stripNote(const screens::Size& size, int64_t s) {
  const int64_t n = stripRows(size.W, s);
  // Exactly 1080 still fits, as with 8 rows of 135 px.
  if (size.H * n > kStripH)
    return fmt::format("No 1920 \u00d7 1080 stripped version: it needs {} rows of {} px, more than 1080", n, size.H);
  std::string note = fmt::format("Also saved as 1920 \u00d7 1080 stripped: {} row{} of 1920 px from the top left", n,
                                 n == 1 ? "" : "s");
  if (s >= 1) note += fmt::format(", the first starting {} px in", s);
  return note;
}

// Expects s from 0 to 1919; at 1920 the first row would have no columns left.
std::string stripGraph(const screens::Size& size, int64_t s, double fps) {
  const int64_t n = stripRows(size.W, s);
  std::string g =
      fmt::format("color=c=black:s={}x{}:r={}[b0];[0:v]setsar=1,split={}", kStripW, kStripH, fmtFPS(fps), n);
  for (int64_t i = 0; i < n; ++i) g += fmt::format("[s{}]", i);
  for (int64_t i = 0; i < n; ++i) {
    // a is the ribbon column at the frame's left edge. For row 0 it is -s, so x becomes 0 and the
    // width 1920 - s. With s = 100, row 1 starts at 1820, and row 7 of a 13408 wide ribbon at
    // 13340 with 68 columns.
    const int64_t a = kStripW * i - s;
    const int64_t x = std::max<int64_t>(a, 0);
    const int64_t width = std::min(a + kStripW, size.W) - x;
    // exact=1 stops crop from rounding odd columns to the chroma grid.
    g += fmt::format(";[s{0}]crop={1}:{2}:{3}:0:exact=1[c{0}]", i, width, size.H, x);
    // The black source never ends, so shortest=1 stops the picture with the ribbon. Blending in
    // 4:4:4 keeps odd positions; the chroma is reduced once, after the last row.
    g += fmt::format(";[b{0}][c{0}]overlay=x={1}:y={2}:shortest=1:format=yuv444[b{3}]", i, i == 0 ? s : 0, size.H * i,
                     i + 1);
  }
  return g + fmt::format(";[b{}]format=yuv420p[v]", n);
}

core::Result<> makeStripped(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src,
                            const screens::Size& size, int64_t s, const ProgressFunc& progress,
                            const screens::Options& opt, const std::string& input, const std::string& output) {
  // The graph, the codec arguments, the timecode and the output rate all use this one rate, so
  // they can't drift apart.
  const double r = encodeRate(src, opt);
  const double d = opt.Duration > 0 ? opt.Duration : src.Duration;
  std::vector<std::string> args{"-hide_banner",
                                "-nostdin",
                                "-y",
                                "-progress",
                                "pipe:1",
                                "-nostats",
                                "-i",
                                ffmpegInput(input),
                                "-filter_complex",
                                stripGraph(size, s, r),
                                "-map",
                                "[v]",
                                "-map",
                                "0:a?",
                                "-c:a",
                                "copy"};
  auto codec = videoCodecArgs(r, opt);
  args.insert(args.end(), codec.begin(), codec.end());
  if (opt.TC) {
    // An empty timecode leaves the option out instead of passing ffmpeg a blank value.
    if (std::string tc = tmcdTimecode(opt.TCStart, r); !tc.empty()) args.insert(args.end(), {"-timecode", tc});
  }
  args.insert(args.end(), {"-metadata", "comment=" + madeWithComment(), "-metadata", "creation_time=now", "-r",
                           fmtFPS(r), "-movflags", "+faststart"});
  if (core::asciiLower(std::filesystem::path(output).extension().string()) == ".mp4")
    args.insert(args.end(), {"-brand", "mp42"});
  // Has to come last, because ffmpeg applies options to the file that follows them.
  args.push_back(ffmpegOutput(output));
  if (auto e = runFFmpegFeed(stop, ffmpeg, args, progress, nullptr, d); !e) return e;
  progress(1);
  return {};
}

}  // namespace media
