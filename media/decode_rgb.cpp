#include "media/decode_rgb.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "app/diag.h"
#include "core/text.h"

namespace media {

core::Result<size_t> rgbFrameBytes(const VideoInfo& v) {
  if (v.Width <= 0 || v.Height <= 0) return core::fail("no picture");
  if (v.Width > kMaxAnalysedPixels / v.Height)
    return core::failf("the picture is too large to analyse ({} × {})", v.Width, v.Height);
  return static_cast<size_t>(v.Width * v.Height * 3);
}

std::string exitText(const core::proc::Exit& e) {
  if (e.signal) {
    std::string name = ::strsignal(e.signal);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "signal: " + name;
  }
  return fmt::format("exit status {}", e.code);
}

core::Result<> decodeRGB(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& v, const std::string& filter,
                         const FrameFunc& fn) {
  auto bytes = rgbFrameBytes(v);
  if (!bytes) return std::unexpected(bytes.error());
  std::vector<std::string> argv{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-i", ffmpegInput(v.Path), "-an"};
  // The conversion to RGB is the exact one the levelled copy is encoded back with,
  // so frames that are written unchanged keep their colour to the code value.
  const std::string toRGB = "scale=flags=accurate_rnd+full_chroma_int+full_chroma_inp,format=rgb24";
  argv.insert(argv.end(), {"-vf", filter.empty() ? toRGB : filter + "," + toRGB});
  argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});

  // Our own stop source: the caller's cancels it, and so does a failing frame function.
  std::stop_source own;
  std::stop_callback link(stop, [&] { own.request_stop(); });
  core::Result<> frameErr;
  app::limitedBuf errors;
  std::vector<uint8_t> frame;
  auto reader = [&](int fd) {
    frame.resize(*bytes);
    while (core::proc::readFull(fd, frame.data(), frame.size()) == frame.size()) {
      frameErr = fn(frame);
      if (!frameErr) {
        own.request_stop();
        return;
      }
    }
  };
  auto r = core::proc::run({argv}, {.reader = reader, .onStderr = [&](std::string_view s) { errors.Write(s); }},
                           own.get_token());
  if (!frameErr) return frameErr;
  if (stop.stop_requested()) return core::fail("cancelled");
  if (!r) return std::unexpected(r.error());
  if (r->ok()) return {};
  return core::failf("reading {}: {} {}", v.Name, exitText(*r), core::jsTrim(errors.String()));
}

}  // namespace media
