/*
 * Works out how a source video becomes numbered pictures. ffmpeg's report gives the alpha and
 * codec, videoSize and videoRate choose the target, and videoArgs turns a filled-in clip into a
 * command whose file names frameName reproduces. Nothing but the compiled patterns is kept between
 * calls.
 */
#include "design/video_clip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "core/crypto.h"
#include "core/regex.h"
#include "media/probe.h"

namespace design {

core::json::Value toJSON(const videoClip& c) {
  return core::json::Writer()
      .put("id", c.id)
      .put("path", c.path)
      .put("name", c.name)
      .put("w", c.w)
      .put("h", c.h)
      .put("pw", c.pw)
      .put("ph", c.ph)
      .put("fps", c.fps)
      .put("srcFps", c.srcFps)
      .put("duration", c.duration)
      .put("frames", c.frames)
      .put("alpha", c.alpha)
      .put("ext", c.ext)
      .put("codec", c.codec)
      .put("cut", c.cut)
      .put("made", c.made)
      .put("done", c.done)
      .omitEmpty("error", c.error)
      .omitEmpty("note", c.note)
      .done();
}

// Mirrors toJSON key by key; a field added to only one of them is lost when a clip is written and
// read back.
void fromJSON(const core::json::Reader& r, videoClip& c) {
  r("id", c.id);
  r("path", c.path);
  r("name", c.name);
  r("w", c.w);
  r("h", c.h);
  r("pw", c.pw);
  r("ph", c.ph);
  r("fps", c.fps);
  r("srcFps", c.srcFps);
  r("duration", c.duration);
  r("frames", c.frames);
  r("alpha", c.alpha);
  r("ext", c.ext);
  r("codec", c.codec);
  r("cut", c.cut);
  r("made", c.made);
  r("done", c.done);
  r("error", c.error);
  r("note", c.note);
}

std::string videoKey(const std::string& path, int64_t size, int64_t mtimeNs, int64_t maxH) {
  return core::sha256Hex(fmt::format("{}|{}|{}|{}|v1", path, size, mtimeNs, maxH)).substr(0, 20);
}

bool videoAlpha(std::string_view report) {
  static const core::Regex alpha(R"(\b(yuva\w*|rgba\w*|bgra|argb|abgr|gbrap\w*|ya8|ya16\w*)\b)");
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string_view::npos) end = report.size();
    std::string_view line = report.substr(at, end - at);
    // The first video line decides, even when a later stream has alpha, because the decode maps
    // only 0:v:0.
    if (line.find("Video:") != std::string_view::npos) return alpha.find(line);
    at = end + 1;
  }
  return false;
}

std::string videoCodec(std::string_view report) {
  // prores is tried first, as word would match it too and lose the profile.
  static const core::Regex prores(R"(Video: prores \((\w+)\))"), word(R"(Video: (\w+))");
  if (auto m = prores.submatch(report)) return "prores " + (*m)[1];
  if (auto m = word.submatch(report)) return (*m)[1];
  return "";
}

std::pair<int64_t, int64_t> videoSize(int64_t w, int64_t h, int64_t maxH) {
  const double m = maxH >= 1 && maxH <= 2160 ? double(maxH) : 2160;
  double f = double(h) > m ? m / double(h) : 1;
  const double area = double(w) * double(h) * f * f;
  // The factor only ever shrinks. 3840 × 2160 holds 8294400 pixels, so f becomes sqrt(4194304 /
  // 8294400) = 0.7111 and the result is 2730 × 1536.
  if (area > double(kMaxVideoPixels)) f *= std::sqrt(double(kMaxVideoPixels) / area);
  // A long, low strip can pass both tests above and still be too wide: 32768 × 100 gets f = 0.5
  // and becomes 16384 × 50.
  if (f * double(w) > double(kMaxVideoWidth)) f = double(kMaxVideoWidth) / double(w);
  auto even = [](double x) { return std::max<int64_t>(2, 2 * std::llround(x / 2)); };
  return {even(double(w) * f), even(double(h) * f)};
}

double videoRate(double srcFps) {
  if (!(srcFps > 0)) return 25;
  if (srcFps <= 60) return srcFps;
  // 119.88 is within 1 of 120 and gives 60, while 100 falls through to 50.
  if (std::abs(srcFps - 60) <= 0.5 || std::abs(srcFps - 120) <= 1) return 60;
  return 50;
}

std::vector<std::string> videoArgs(const videoClip& c, const std::string& folder, double seconds) {
  std::vector<std::string> args{
      "-hide_banner",
      "-nostdin",
      "-y",
      "-v",
      "error",
      "-i",
      media::ffmpegInput(c.path),
      "-map",
      "0:v:0",
      "-an",
      "-sn",
      "-dn",
      "-t",
      fmt::format("{:.3f}", seconds),
      "-vf",
      fmt::format("fps={},scale={}:{}:flags=lanczos,setsar=1", media::fmtFPS(c.fps), c.pw, c.ph)};
  // JPEG has no alpha, so clips with it go to PNG. c.ext must agree with this choice, since it
  // names the files.
  if (c.alpha) args.insert(args.end(), {"-pix_fmt", "rgba", "-c:v", "png", "-compression_level", "1"});
  else args.insert(args.end(), {"-pix_fmt", "yuvj444p", "-c:v", "mjpeg", "-q:v", "2"});
  // With atomic_writing each picture is renamed into place when complete, so a reader doesn't meet
  // half of one.
  args.insert(args.end(), {"-f", "image2", "-atomic_writing", "1", "-start_number", "0",
                           media::ffmpegOutput((std::filesystem::path(folder) / ("%06d." + c.ext)).string())});
  return args;
}

std::string frameName(int64_t n, const std::string& ext) { return fmt::format("{:06d}.{}", n, ext); }

}  // namespace design
