#include "media/rate.h"

#include <cmath>
#include <optional>

namespace media {

namespace {

// The standard rate less than 0.02 away from fps (the distance at which the LTC rate
// snaps), the nearest when two are.
std::optional<double> standardNear(double fps) {
  std::optional<double> best;
  for (double s : {23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0}) {
    if (std::abs(fps - s) < 0.02 && (!best || std::abs(fps - s) < std::abs(fps - *best))) best = s;
  }
  return best;
}

}  // namespace

double encodeRate(const VideoInfo& src, const screens::Options& opt) {
  if (opt.FPS > 0) return opt.FPS;
  if (src.FPS <= 0) return 30;
  return opt.TC ? timecodeRate(src) : src.FPS;
}

double timecodeRate(const VideoInfo& src) {
  if (auto s = standardNear(src.FPS)) return *s;
  // ffmpeg reports a variable-rate stream's average as its fps and the rate its
  // timestamps step at as its tbr: a phone's 28.77 fps at 29.97 tbr is a 29.97 clip.
  if (src.TBR > 0 && src.TBR != src.FPS) {
    if (auto s = standardNear(src.TBR)) return *s;
  }
  return src.FPS;
}

}  // namespace media
