/*
 * Learns a video's size, rate, length and sound by running ffmpeg on it without an output and
 * matching regular expressions against the text it prints. Probe checks the path, probeReport
 * collects the text and parseProbe turns it into a record, so parsing needs no file or process.
 * Only a missing picture size makes parsing fail; other values that are not found keep their
 * defaults.
 */
#include "media/probe.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "core/fs.h"
#include "core/proc.h"
#include "core/regex.h"

namespace media {

namespace {

// The comma before the width keeps a codec tag such as "(avc1 / 0x31637661)" from being read as a
// size.
const core::Regex& sizeRe() {
  static const core::Regex re(R"(Stream #.*Video: .*?, (\d{1,5})x(\d{1,5})[ ,\[])");
  return re;
}
const core::Regex& rotateRe() {
  static const core::Regex re(R"((?:rotate\s*:\s*|rotation of )(-?\d+))");
  return re;
}
const core::Regex& fpsRe() {
  static const core::Regex re(R"(, (\d+(?:\.\d+)?) fps)");
  return re;
}
const core::Regex& tbrRe() {
  static const core::Regex re(R"(, (\d+(?:\.\d+)?) tbr)");
  return re;
}
const core::Regex& durationRe() {
  static const core::Regex re(R"(Duration: (\d+):(\d+):(\d+(?:\.\d+)?))");
  return re;
}
const core::Regex& audioRe() {
  static const core::Regex re(R"(Stream #.*Audio: )");
  return re;
}
const core::Regex& monoRe() {
  static const core::Regex re(R"(Stream #.*Audio: .*, (mono|1 channels)[,( ])");
  return re;
}

template <class T>
T num(const std::string& s) {
  // Text that holds no number leaves v at zero, with no error reported. The decimal sign is a
  // point whatever the locale.
  T v{};
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The last element of a path, as Go's filepath.Base gives it.
std::string baseName(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  // "/clips/a.mov" gives "a.mov" and "/clips/" gives "clips"; the size check keeps "/" whole, and
  // an empty path gives ".".
  size_t slash = p.rfind('/');
  if (slash != std::string_view::npos && p.size() > 1) p.remove_prefix(slash + 1);
  return p.empty() ? "." : std::string(p);
}

}  // namespace

core::json::Value toJSON(const VideoInfo& v) {
  return core::json::Writer()
      .put("path", v.Path)
      .put("name", v.Name)
      .put("width", v.Width)
      .put("height", v.Height)
      .put("fps", v.FPS)
      .put("duration", v.Duration)
      .put("hasAudio", v.HasAudio)
      .omitEmpty("mono", v.Mono)
      .done();
}

void fromJSON(const core::json::Reader& r, VideoInfo& v) {
  r("path", v.Path);
  r("name", v.Name);
  r("width", v.Width);
  r("height", v.Height);
  r("fps", v.FPS);
  r("duration", v.Duration);
  r("hasAudio", v.HasAudio);
  r("mono", v.Mono);
}

core::Result<VideoInfo> parseProbe(const std::string& path, std::string_view text) {
  VideoInfo v{.Path = path, .Name = baseName(path)};
  auto size = sizeRe().submatch(text);
  if (!size) {
    if (text.find("No such file") != std::string_view::npos) return core::fail("file not found");
    return core::fail("this file doesn't look like a video ffmpeg can read");
  }
  v.Width = num<int64_t>((*size)[1]);
  v.Height = num<int64_t>((*size)[2]);
  // A quarter turn swaps the sides: -90 % 180 is -90, so 1920x1080 becomes 1080x1920, while 180
  // leaves a remainder of 0 and changes nothing.
  if (auto rot = rotateRe().submatch(text); rot && num<int64_t>((*rot)[1]) % 180 != 0) std::swap(v.Width, v.Height);

  // Only the first line naming a video stream gives the rate.
  for (size_t start = 0; start < text.size();) {
    size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (line.find("Video:") != std::string_view::npos) {
      auto tbr = tbrRe().submatch(line);
      if (tbr) v.TBR = num<double>((*tbr)[1]);
      auto m = fpsRe().submatch(line);
      // The tbr stands in when the line has no fps, so FPS and TBR are then equal.
      if (!m) m = tbr;
      if (m) v.FPS = num<double>((*m)[1]);
      break;
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  // "00:01:02.50" gives 0 + 60 + 2.5 = 62.5; "N/A" doesn't match and leaves 0.
  if (auto d = durationRe().submatch(text))
    v.Duration = 3600 * num<double>((*d)[1]) + 60 * num<double>((*d)[2]) + num<double>((*d)[3]);
  v.HasAudio = audioRe().find(text);
  v.Mono = monoRe().find(text);
  return v;
}

std::string ffmpegInput(const std::string& path) { return "file:" + std::filesystem::absolute(path).string(); }

std::string probeReport(const std::string& ffmpeg, const std::string& path) {
  std::string err;
  // With no output file ffmpeg prints its report and then exits with an error, so the exit status
  // is not consulted here.
  auto r = core::proc::run({{ffmpeg, "-hide_banner", "-i", ffmpegInput(path)}},
                           {.onStderr = [&](std::string_view s) { err += s; }});
  return r ? r->out + err : "";
}

core::Result<VideoInfo> Probe(const std::string& ffmpeg, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return core::fail("file not found");
  // A folder or other non-regular file is never handed to ffmpeg; the empty text makes parseProbe
  // fail with its unreadable-video message.
  return parseProbe(path, core::fs::isRegularFile(path) ? probeReport(ffmpeg, path) : "");
}

std::string fmtFPS(double fps) {
  // ffmpeg prints rounded rates, so the exact fraction is recovered within 0.01: 23.98 is 0.004
  // from 23.976 and becomes 24000/1001.
  if (std::abs(fps - 29.97) < 0.01) return "30000/1001";
  if (std::abs(fps - 59.94) < 0.01) return "60000/1001";
  if (std::abs(fps - 23.976) < 0.01) return "24000/1001";
  // Large enough for any double in fixed notation: the largest has 309 digits, and the shortest
  // form of the smallest stays under 350 characters.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, fps, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

int64_t TileWidth(const VideoInfo& v, int64_t h) {
  // A height of 0 makes the division infinite or NaN, which must be caught before the cast to an
  // integer; the result is then 1.
  double w = std::round(double(v.Width) * double(h) / double(v.Height));
  return std::isfinite(w) && w >= 1 ? static_cast<int64_t>(w) : 1;
}

}  // namespace media
