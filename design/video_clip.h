// One video opened for a design and the rules of its decode into numbered pictures:
// the cache key, the picture size and rate, and the decoder's arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace design {

inline constexpr double kMaxVideoSeconds = 300;
inline constexpr int64_t kMaxVideoPixels = 4194304;
inline constexpr int64_t kMaxVideoWidth = 16384;

// An opened video and the state of its decode; also the content of "done.json".
struct videoClip {
  std::string id, path, name;
  int64_t w = 0, h = 0, pw = 0, ph = 0;
  double fps = 0, srcFps = 0, duration = 0;
  int64_t frames = 0;
  bool alpha = false;
  std::string ext, codec;
  bool cut = false;
  int64_t made = 0;
  bool done = false;
  std::string error;  // why the decode failed
  std::string note;   // why a finished decode holds fewer frames than the source
};
core::json::Value toJSON(const videoClip& c);
void fromJSON(const core::json::Reader& r, videoClip& c);

// Returns the first 10 bytes of SHA-256("path|size|mtime ns|maxH|v1") as 20 hex digits.
std::string videoKey(const std::string& path, int64_t size, int64_t mtimeNs, int64_t maxH);

// Whether the first "Video:" line of ffmpeg's report names a pixel format with alpha.
bool videoAlpha(std::string_view report);
// Returns the video codec word ("prores " and the profile for ProRes), or empty.
std::string videoCodec(std::string_view report);

// Returns the even picture size for a w × h source when the page wants at most maxH
// rows: at most 2160 rows, about 4 megapixels and 16384 columns.
std::pair<int64_t, int64_t> videoSize(int64_t w, int64_t h, int64_t maxH);

// Returns the decode rate for a source rate: 25 when unknown, 50 above 60 except near 60 and 120.
double videoRate(double srcFps);

// Returns the decoder's arguments (without the program) writing the clip's pictures
// into folder for seconds of the source.
std::vector<std::string> videoArgs(const videoClip& c, const std::string& folder, double seconds);

// Returns the file name of frame n: six digits, a dot and the extension.
std::string frameName(int64_t n, const std::string& ext);

}  // namespace design
