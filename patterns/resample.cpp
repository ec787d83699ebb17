/*
 * Resizes in two one-dimensional passes: tapsFor turns each output position into a run of source
 * indices and weights, then scaleCatmullRom applies them across every source row and down the
 * intermediate picture. Values stay premultiplied floats between the passes, so rounding to bytes
 * happens once, at the end.
 */
#include "patterns/resample.h"

#include <algorithm>
#include <cmath>

namespace patterns {

namespace {

// The value is 1 at distance 0 and 0 at 1 and 2. Between 1 and 2 it is negative, so sums can
// overshoot the byte range and toByte has to clamp.
double catmullRom(double x) {
  x = std::abs(x);
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

// The taps of one output position: first source index and normalised weights.
struct taps {
  int first = 0;
  std::vector<float> w;
};

// Both sizes must be positive. From 4 to 2, scale is 2, support is 4 and position 0 has its centre
// at 0.5, giving indices -3 to 4; the caller clamps those outside the source.
std::vector<taps> tapsFor(int from, int to) {
  const double scale = double(from) / double(to), widen = std::max(1.0, scale), support = 2 * widen;
  std::vector<taps> all(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::floor(centre - support)) + 1,
              hi = static_cast<int>(std::ceil(centre + support));
    taps& t = all[static_cast<size_t>(i)];
    t.first = lo;
    double sum = 0;
    for (int j = lo; j < hi; ++j) {
      const double k = catmullRom((j - centre) / widen);
      t.w.push_back(static_cast<float>(k));
      sum += k;
    }
    // Dividing by the sum keeps flat areas flat, as the sampled weights need not add up to 1.
    if (sum != 0)
      for (auto& v : t.w) v = static_cast<float>(v / sum);
  }
  return all;
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

image scaleCatmullRom(const image& src, int w, int h) {
  w = std::max(w, 1), h = std::max(h, 1);
  const int sw = src.W, sh = src.H;
  image out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
  if (sw <= 0 || sh <= 0) return out;

  // Premultiplied source.
  std::vector<float> pre(static_cast<size_t>(sw) * sh * 4);
  for (size_t i = 0; i < pre.size(); i += 4) {
    const float a = src.Pix[i + 3] / 255.0f;
    pre[i] = src.Pix[i] * a, pre[i + 1] = src.Pix[i + 1] * a, pre[i + 2] = src.Pix[i + 2] * a;
    pre[i + 3] = src.Pix[i + 3];
  }
  // Across, then down; source indices past the edges repeat the edge pixel.
  const auto across = tapsFor(sw, w), down = tapsFor(sh, h);
  std::vector<float> mid(static_cast<size_t>(w) * sh * 4, 0);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < w; ++x) {
      const taps& t = across[static_cast<size_t>(x)];
      float* m = &mid[(static_cast<size_t>(y) * w + x) * 4];
      for (size_t k = 0; k < t.w.size(); ++k) {
        const int sx = std::clamp(t.first + static_cast<int>(k), 0, sw - 1);
        const float* p = &pre[(static_cast<size_t>(y) * sw + sx) * 4];
        for (int c = 0; c < 4; ++c) m[c] += p[c] * t.w[k];
      }
    }
  for (int y = 0; y < h; ++y) {
    const taps& t = down[static_cast<size_t>(y)];
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.w.size(); ++k) {
        const int sy = std::clamp(t.first + static_cast<int>(k), 0, sh - 1);
        const float* m = &mid[(static_cast<size_t>(sy) * w + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += m[c] * t.w[k];
      }
      uint8_t* o = &out.Pix[(static_cast<size_t>(y) * w + x) * 4];
      // Alpha is limited first because it divides the premultiplying out again: 200 at alpha 128
      // was held as about 100.4, and 100.4 × 255 / 128 restores 200. At alpha 0 the colour keeps
      // the zeros of out.
      const float a = std::clamp(acc[3], 0.0f, 255.0f);
      o[3] = toByte(a);
      if (a > 0)
        for (int c = 0; c < 3; ++c) o[c] = toByte(acc[c] * 255.0f / a);
    }
  }
  return out;
}

}  // namespace patterns
