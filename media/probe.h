// What a source holds, as ffmpeg reports it; and the two small rate and size helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace media {

// What probing a source found. Encoders working on their own files pass a record
// with only FPS and Duration set.
struct VideoInfo {
  std::string Path;     // the source file passed to Probe
  std::string Name;     // the last element of Path
  int64_t Width = 0;    // as displayed, after rotation
  int64_t Height = 0;
  double FPS = 0;       // 0 when not reported
  double Duration = 0;  // seconds; 0 when not reported
  bool HasAudio = false;
  bool Mono = false;    // an audio stream has one channel
  double TBR = 0;       // the rate its timestamps step at (tbr), 0 when not reported; not in the JSON
};
core::json::Value toJSON(const VideoInfo& v);
void fromJSON(const core::json::Reader& r, VideoInfo& v);

// Returns what ffmpeg's stream report (text) says of the source at path; fails with
// "file not found" or "this file doesn't look like a video ffmpeg can read".
core::Result<VideoInfo> parseProbe(const std::string& path, std::string_view text);

// Returns the stream report of "ffmpeg -hide_banner -i" on path (standard output, then
// error output); empty when ffmpeg could not run.
std::string probeReport(const std::string& ffmpeg, const std::string& path);

// Runs "ffmpeg -hide_banner -i" on a regular file and parses its report.
core::Result<VideoInfo> Probe(const std::string& ffmpeg, const std::string& path);

// Returns the ffmpeg input argument for a source: "file:" and the absolute path, so
// that no protocol or "concat:" text in a name reaches ffmpeg as a source.
std::string ffmpegInput(const std::string& path);
// Returns the ffmpeg output argument for a file, in the same form, so that a name such
// as "-out", "pipe:1.mp4" or "http:x.mp4" is written as a file.
inline std::string ffmpegOutput(const std::string& path) { return ffmpegInput(path); }

// Returns a frame rate as an ffmpeg argument: "30000/1001", "25", "12.5".
std::string fmtFPS(double fps);

// Returns the width of one copy of the source scaled to height h (at least 1).
int64_t TileWidth(const VideoInfo& v, int64_t h);

}  // namespace media
