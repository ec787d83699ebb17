/*
 * Finds sideways motion by sliding small grey thumbnails over each other and looking for a shift
 * that most moving pairs share. DetectScroll sets up a scrollFrames, runs ffmpeg with its output
 * options, lets read collect thumbnails from the pipe and then asks for the verdict, which
 * judgeScroll reaches through shiftCost and wrapCost. The width and stride fixed in
 * scrollFrames::of serve the scaling, the reading and the speed alike, so they must not change in
 * between.
 */
#include "media/scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "core/proc.h"

namespace media {

namespace {

// Sum of |a[i] - b[i]| over n bytes.
uint64_t absDiffSum(const uint8_t* a, const uint8_t* b, size_t n) {
  uint64_t sum = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Each step adds two partial sums, one for each 8-byte half, into separate 64-bit lanes, so both
  // lanes must be added at the end.
  __m128i acc = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    acc = _mm_add_epi64(acc, _mm_sad_epu8(va, vb));
  }
  sum = static_cast<uint64_t>(_mm_cvtsi128_si64(acc)) +
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
  // Takes the bytes left after the blocks of 16, such as the last 10 of 250, or all of them
  // without SSE2.
  for (; i < n; ++i) sum += static_cast<uint64_t>(std::abs(int(a[i]) - int(b[i])));
  return sum;
}

// A pair of kept frames that moved by a clear shift.
struct pair {
  // In thumbnail columns; positive when the picture moved left.
  int d;
  double e, e0, wrapErr;
};

}  // namespace

double shiftCost(const uint8_t* a, const uint8_t* b, int w, int rows, int s) {
  // With w = 4, s = 1 compares columns 0 to 2 of b with 1 to 3 of a, and s = -1 compares 1 to 3 of
  // b with 0 to 2 of a.
  int from = s <= 0 ? -s : 0, to = s <= 0 ? w : w - s;  // columns x of b, x + s inside
  int overlap = to - from;
  if (overlap < w / 2) return std::numeric_limits<double>::infinity();
  uint64_t sum = 0;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* ra = a + size_t(r) * w;
    const uint8_t* rb = b + size_t(r) * w;
    sum += absDiffSum(ra + from + s, rb + from, size_t(overlap));
  }
  // Dividing by the pixels compared lets shifts with different overlaps compete fairly.
  return static_cast<double>(sum) / (double(rows) * overlap);
}

double wrapCost(const uint8_t* a, const uint8_t* b, int w, int rows, int s) {
  uint64_t sum = 0, count = 0;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* ra = a + size_t(r) * w;
    const uint8_t* rb = b + size_t(r) * w;
    for (int x = 0; x < w; ++x) {
      int src = x + s;
      if (src >= 0 && src < w) continue;
      // The remainder of a negative number is negative in C++, hence the added w: for w = 4, -1
      // becomes 3 and 4 becomes 0.
      src = ((src % w) + w) % w;
      sum += static_cast<uint64_t>(std::abs(int(ra[src]) - int(rb[x])));
      ++count;
    }
  }
  return count ? static_cast<double>(sum) / static_cast<double>(count) : 0;
}

int scrollStride(double fps) {
  double rate = fps > 0 ? fps : 25;
  // A rate of 2 rounds to 0 and is raised to 1, since read divides by the stride.
  return std::max(1, static_cast<int>(std::round(0.2 * rate)));
}

ScrollInfo judgeScroll(const std::vector<std::vector<uint8_t>>& kept, int w, int stride, double rate, int srcWidth) {
  ScrollInfo out;
  const int k = static_cast<int>(kept.size());
  if (k < 3) return out;
  // Rounds (k - 1) / 120 up so that at most 120 pairs are searched: 300 frames give a stride of 3
  // and 100 pairs. Each pair is still two neighbouring kept frames, so the speed isn't affected.
  const int pairStride = k - 1 > 120 ? (k + 118) / 120 : 1;
  int moving = 0;
  std::vector<pair> pairs;
  for (int g = 0; g + 1 < k; g += pairStride) {
    const uint8_t* a = kept[g].data();
    const uint8_t* b = kept[g + 1].data();
    double e0 = shiftCost(a, b, w, kScrollRows, 0);
    // Pairs that hardly differ are left out of moving, so pauses don't lower the share.
    if (e0 < 0.8) continue;
    ++moving;
    double best = e0;
    int bestS = 0;
    for (int s = -(w / 4); s <= w / 4; ++s) {
      if (s == 0) continue;
      double c = shiftCost(a, b, w, kScrollRows, s);
      if (c < best) best = c, bestS = s;
    }
    // A shift must remove more than 40% of the difference. Other pairs, such as cuts or motion in
    // place, still count as moving and so lower the share.
    if (bestS != 0 && best < 0.6 * e0) pairs.push_back({bestS, best, e0, wrapCost(a, b, w, kScrollRows, bestS)});
  }
  if (moving == 0 || pairs.size() <= 2) return out;

  std::vector<int> shifts;
  for (const pair& p : pairs) shifts.push_back(p.d);
  std::sort(shifts.begin(), shifts.end());
  // The median keeps a few stray shifts from pulling the common one; for an even count it is the
  // upper middle value.
  const double x = shifts[shifts.size() / 2];
  // A common shift of 4 accepts 3 to 5 through the floor of 1.5, while one of 20 accepts 15 to 25.
  const double tol = std::max(1.5, 0.25 * std::abs(x));
  int agree = 0;
  double sumE = 0, sumWrap = 0;
  for (const pair& p : pairs) {
    if (std::abs(p.d - x) > tol) continue;
    ++agree;
    sumE += p.e;
    sumWrap += p.wrapErr;
  }
  // Set before the early return because Describe reports it for pictures that don't scroll as
  // well.
  out.Share = static_cast<double>(agree) / moving;
  if (agree < 3 || out.Share < 0.5) return out;
  out.Scrolling = true;
  out.Direction = x > 0 ? "left" : "right";
  // Scales the shift to source pixels and divides by the seconds between kept frames: 4 of 960
  // columns in a 1920-pixel source is 8 pixels per 0.2 s, or 40 a second.
  out.Speed = std::round(double(srcWidth) * std::abs(x) / w / (stride / rate));
  // The added 4 grey levels leave room for noise when the overlap matches almost perfectly.
  out.Seamless = sumWrap / agree <= 2 * (sumE / agree) + 4;
  return out;
}

core::Result<scrollFrames> scrollFrames::of(const VideoInfo& v) {
  if (v.Width < 16 || v.Height <= 0) return core::fail("no picture");
  scrollFrames f;
  // The same fallback as in scrollStride, so stride and rate describe the same interval.
  f.rate_ = v.FPS > 0 ? v.FPS : 25;
  f.stride_ = scrollStride(v.FPS);
  f.w_ = static_cast<int>(std::min<int64_t>(v.Width, 960));
  f.w_ -= f.w_ % 2;
  f.srcWidth_ = static_cast<int>(v.Width);
  return f;
}

std::vector<std::string> scrollFrames::outputArgs() const {
  // One grey byte per pixel makes each frame exactly w_ × kScrollRows bytes, the size read relies
  // on to find frame borders.
  return {"-t", "60",      "-an", "-vf", fmt::format("scale={}:{}:flags=area,format=gray", w_, kScrollRows),
          "-f", "rawvideo"};
}

void scrollFrames::read(int fd) {
  const size_t bytes = size_t(w_) * kScrollRows;
  std::vector<uint8_t> frame(bytes);
  // A partial last frame is dropped. The buffer is reused, so kept frames are copies, about 300
  // for a full minute at 25 frames a second.
  for (int64_t n = 0; core::proc::readFull(fd, frame.data(), bytes) == bytes; ++n)
    if (n % stride_ == 0) kept_.push_back(frame);
}

core::Result<ScrollInfo> DetectScroll(const std::string& ffmpeg, const VideoInfo& v) {
  auto frames = scrollFrames::of(v);
  if (!frames) return std::unexpected(frames.error());
  std::vector<std::string> argv{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-i", ffmpegInput(v.Path)};
  const auto out = frames->outputArgs();
  argv.insert(argv.end(), out.begin(), out.end());
  argv.push_back("pipe:1");
  // The exit status is not looked at: a short or broken source keeps fewer frames.
  auto r = core::proc::run({argv}, {.reader = [&](int fd) { frames->read(fd); }, .onStderr = [](std::string_view) {}});
  if (!r) return std::unexpected(r.error());
  return frames->result();
}

std::string ScrollInfo::Describe() const {
  if (Scrolling) {
    return fmt::format(
        "scrolls {} at about {:.0f} px/s; {}", Direction, Speed,
        Seamless ? "its edges join seamlessly" : "its left and right edges don't line up, so a join may show");
  }
  if (Share < 0.15) return "doesn't scroll";
  return fmt::format("mostly doesn't scroll (it moves sideways about {:.0f}% of the time)", 100 * Share);
}

std::string Describe(const ScrollInfo* s) { return s ? s->Describe() : "doesn't scroll"; }

core::json::Value toJSON(const ScrollInfo& s) {
  // Direction and speed are left out when empty or zero, as they are for a picture that doesn't
  // scroll.
  return core::json::Writer()
      .put("scrolling", s.Scrolling)
      .omitEmpty("direction", s.Direction)
      .omitEmpty("speed", s.Speed)
      .put("seamless", s.Seamless)
      .put("share", s.Share)
      .done();
}

}  // namespace media
