#include "media/audio.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/fs.h"
#include "media/ltc.h"

namespace media {

namespace {

// Creates an empty, closed temporary file named after "mosaicor-ltc-*.pcm".
core::Result<std::string> makeTemp() {
  auto path = core::fs::makeTempFile("mosaicor-ltc-", ".pcm");
  if (!path) return std::unexpected(path.error());
  return path->string();
}

}  // namespace

void audioSetup::cleanup() const {
  if (temp.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temp, ec);
}

core::Result<audioSetup> prepareAudio(const VideoInfo& src, int n, double r, const screens::Options& opt) {
  audioSetup a;
  if (src.HasAudio) {
    if (opt.Duration > 0) a.inputs = {"-stream_loop", "-1"};
    a.inputs.insert(a.inputs.end(), {"-i", ffmpegInput(src.Path)});
  } else {
    a.inputs = {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"};  // endless stereo silence
  }
  if (!opt.TC) {
    a.maps.assign(n, "1:a:0");
    return a;
  }

  auto temp = makeTemp();
  if (!temp) return std::unexpected(temp.error());
  a.temp = *temp;
  const double length = opt.Duration > 0 ? opt.Duration : src.Duration;
  if (auto w = WriteLTC(a.temp, opt.TCStart, r, 1 + length); !w) {
    a.cleanup();
    return std::unexpected(w.error());
  }
  a.inputs.insert(a.inputs.end(), {"-f", "s16le", "-ar", "48000", "-ac", "1", "-i", ffmpegInput(a.temp)});

  const std::string fold = src.HasAudio && src.Mono
                               ? "aformat=sample_fmts=fltp:channel_layouts=mono"
                               : "aformat=sample_fmts=fltp:channel_layouts=stereo,pan=mono|c0=0.5*c0+0.5*c1";
  // The programme is padded with silence so that a short sound never ends the
  // merge before the timecode signal, which bounds it. The merge keeps the
  // programme's timestamps, which jump back on every loop of a looped source:
  // counting samples instead makes the sound run on to the picture's end.
  a.graph = "[1:a:0]aresample=48000," + fold +
            ",apad[progL];[2:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=mono[ltcR];"
            "[progL][ltcR]amerge=inputs=2,asetpts=N/SR/TB";
  if (n == 1) {
    a.graph += "[aud0]";
    a.maps = {"[aud0]"};
  } else {
    a.graph += fmt::format(",asplit={}", n);
    for (int i = 0; i < n; ++i) {
      a.maps.push_back(fmt::format("[aud{}]", i));
      a.graph += a.maps.back();
    }
  }
  return a;
}

}  // namespace media
