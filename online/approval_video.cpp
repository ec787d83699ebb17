/*
 * Turns one ribbon into a small video for phones. layoutApproval chooses a scale and the number of
 * rows, approvalFilter writes that layout as an ffmpeg filter graph, approvalArgs puts it in a
 * full command line with rate limits, and approvalVideo runs the tries in order until the file is
 * small enough. The layout is computed once and returned with the file, so the caller can describe
 * the same geometry that was encoded.
 */
#include "online/approval_video.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "app/diag.h"

namespace online {

namespace {

// Nearest even number, at least 2, because yuv420p video needs even sides: 685.7 gives 686.
int64_t evenRound(double x) { return std::max<int64_t>(2, 2 * std::llround(x / 2)); }

// The source's duration as the preview uses it: at most 90 s; none counts as 90.
double previewSeconds(double d) { return d <= 0 ? kApprovalMaxSeconds : std::min(d, kApprovalMaxSeconds); }

}  // namespace

approvalLayout layoutApproval(int64_t w, int64_t h) {
  if (w < 2 || h < 2) return {};
  double target = double(w) / double(h) < 5 ? 720 : 120;
  // The 1.0 keeps small sources from being enlarged: 96 pixels of height stay 96.
  double d = std::min(1.0, target / double(h));
  approvalLayout l;
  for (;;) {
    l.VW = evenRound(d * double(w));
    l.RH = evenRound(d * double(h));
    l.RowW = std::min<int64_t>(l.VW, 1920);
    l.Rows = (l.VW + l.RowW - 1) / l.RowW;
    // 25000 x 160 starts at 120 high in 10 rows, 1200 in all. One step down gives 17250 x 110 in 9
    // rows, 990, which fits. The second condition ends the loop for shapes so wide that they still
    // don't fit.
    if (l.Rows * l.RH <= 1080 || d < 0.02) return l;
    d *= 0.92;
  }
}

std::string approvalFilter(const approvalLayout& l) {
  std::string f = fmt::format("[0:v]scale={}:{}:flags=area,setsar=1", l.VW, l.RH);
  if (l.Rows == 1) return f + ",format=yuv420p[v]";
  // The padding fills the last row, as a crop can't reach past the picture. split is needed
  // because a filter output can be used only once.
  f += fmt::format(",pad={}:{}:0:0:black,split={}", l.RowW * l.Rows, l.RH, l.Rows);
  for (int64_t i = 0; i < l.Rows; ++i) f += fmt::format("[s{}]", i);
  for (int64_t i = 0; i < l.Rows; ++i) f += fmt::format(";[s{}]crop={}:{}:{}:0[r{}]", i, l.RowW, l.RH, l.RowW * i, i);
  f += ";";
  for (int64_t i = 0; i < l.Rows; ++i) f += fmt::format("[r{}]", i);
  return f + fmt::format("vstack=inputs={},format=yuv420p[v]", l.Rows);
}

std::vector<std::string> approvalArgs(const media::VideoInfo& v, const approvalLayout& l, double duration,
                                      const approvalTry& t, const std::string& output) {
  // 167772.16 kbit is 20 MiB: the average stays near 85 % of the limit.
  double rate = std::min(t.peakKbit, 167772.16 / duration * 0.85);
  std::vector<std::string> args{"-hide_banner",
                                "-nostdin",
                                "-y",
                                "-v",
                                "error",
                                "-progress",
                                "pipe:1",
                                "-i",
                                media::ffmpegInput(v.Path),
                                "-t",
                                fmt::format("{:.3f}", duration),
                                "-filter_complex",
                                approvalFilter(l),
                                "-map",
                                "[v]",
                                "-an"};
  // As an output option this drops frames: 59.94 fps becomes 25, while 30 fps is kept.
  if (v.FPS > 30.5) args.insert(args.end(), {"-r", "25"});
  args.insert(args.end(),
              {"-c:v", "libx264", "-preset", "veryfast", "-profile:v", "high", "-crf", std::to_string(t.crf),
               "-maxrate", fmt::format("{:.0f}k", rate), "-bufsize", fmt::format("{:.0f}k", 2 * rate), "-movflags",
               "+faststart", "-metadata", "comment=Made with Lumastrider", media::ffmpegOutput(output)});
  return args;
}

core::Result<approvalPreview> approvalVideo(std::stop_token stop, const std::string& ffmpeg, const media::VideoInfo& v,
                                            const std::filesystem::path& dir, int item,
                                            const media::ProgressFunc& progress) {
  approvalLayout l = layoutApproval(v.Width, v.Height);
  double d = previewSeconds(v.Duration);
  std::filesystem::path out = dir / fmt::format("approval-{}.mp4", item);
  for (const approvalTry& t : kApprovalTries) {
    // An ffmpeg error or a cancel ends the function at once. A file over the limit leads to the
    // next try, which may overwrite it because of -y.
    auto ran = media::runFFmpegFeed(stop, ffmpeg, approvalArgs(v, l, d, t, out.string()), progress, {}, d);
    if (!ran) return std::unexpected(ran.error());
    std::error_code ec;
    auto size = std::filesystem::file_size(out, ec);
    if (!ec && size <= uint64_t(kApprovalMaxBytes)) return approvalPreview{out, l};
    app::logf(app::kWarn, "The preview came out over 20 MB, so it's being made again smaller");
  }
  return core::fail("the preview came out too big to send. Try a shorter clip");
}

}  // namespace online
