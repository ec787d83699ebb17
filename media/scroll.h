// Scroll detection: whether a source's picture moves sideways, which way and how fast.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "media/probe.h"

namespace media {

// Thumbnails for scroll detection are 8-bit grey, kScrollRows rows high.
inline constexpr int kScrollRows = 12;

struct ScrollInfo {
  bool Scrolling = false;
  std::string Direction;  // "left" or "right"; empty when not scrolling
  double Speed = 0;       // source pixels per second, a whole number
  bool Seamless = false;  // what leaves at one side matches what enters at the other
  double Share = 0;       // of the moving pairs, the fraction that moved by the common shift

  // Returns one line for the source card and the command line.
  std::string Describe() const;
};

// Describe of a result that may be absent.
std::string Describe(const ScrollInfo* s);

core::json::Value toJSON(const ScrollInfo& s);

// Returns the mean absolute difference between frame a shifted by s and frame b
// (w columns, rows rows); +∞ when fewer than w / 2 columns overlap. A positive s
// means the picture moved left.
double shiftCost(const uint8_t* a, const uint8_t* b, int w, int rows, int s);

// Returns the same over the columns that wrap round the edges at shift s; 0 when none.
double wrapCost(const uint8_t* a, const uint8_t* b, int w, int rows, int s);

// Returns the kept-frame stride for a frame rate (25 when it is 0 or less): about
// five kept frames a second.
int scrollStride(double fps);

// Decides from the kept thumbnails (each w × kScrollRows) of a source srcWidth
// pixels wide, kept every stride frames at rate frames a second.
ScrollInfo judgeScroll(const std::vector<std::vector<uint8_t>>& kept, int w, int stride, double rate, int srcWidth);

// Scroll detection of one source: the output options of its ffmpeg, the thumbnails
// it keeps and the verdict on them.
class scrollFrames {
 public:
  // Fails with "no picture" when v is narrower than 16 pixels or has no height.
  static core::Result<scrollFrames> of(const VideoInfo& v);
  // The output options before the output: grey thumbnails of the first 60 seconds.
  std::vector<std::string> outputArgs() const;
  // Keeps every stride-th thumbnail read from fd until a short read.
  void read(int fd);
  ScrollInfo result() const { return judgeScroll(kept_, w_, stride_, rate_, srcWidth_); }

 private:
  int w_ = 0, stride_ = 1, srcWidth_ = 0;
  double rate_ = 25;
  std::vector<std::vector<uint8_t>> kept_;
};

// Detects scrolling in the first 60 seconds of v.
core::Result<ScrollInfo> DetectScroll(const std::string& ffmpeg, const VideoInfo& v);

}  // namespace media
