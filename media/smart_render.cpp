// Applying a smart-extend plan to one decoded frame.
#include "media/smart_render.h"

#include <algorithm>
#include <cstring>

#include "media/parallel.h"

namespace media {

namespace {

// v + 0.5 cut to an integer, 0 at or below 0 and 255 at or above 255; min and max
// keep it free of branches, which random picture content would mispredict.
inline uint8_t toByte(float v) {
  return static_cast<uint8_t>(static_cast<int>(std::min(std::max(v + 0.5f, 0.f), 255.f)));
}

// The gradient correction: full where the pixel equals the carried background,
// fading out as its brightness departs from it towards white (scaled by denW) or
// black (denB). For s >= 0 the first product is the larger, for s < 0 the second.
inline void correct(const SmartPlan& p, size_t x, float v[3]) {
  float s = v[0] + v[1] + v[2] - p.gsum[x];
  float w = std::max(s * p.denW[x], -s * p.denB[x]);
  float k = 1 - std::min(w, 1.f);
  for (int c = 0; c < 3; ++c) v[c] = v[c] + p.dg[3 * x + c] * k;
}

void renderRow(const SmartPlan& p, const uint8_t* src, uint8_t* out) {
  const size_t n = static_cast<size_t>(p.OutW);
  const int32_t* m0 = p.m0.data();
  if (!p.Resampled && !p.Gradient) {
    // Without blending or correction every channel is written back as it was read.
    for (size_t x = 0; x < n; ++x, out += 3) std::memcpy(out, src + 3 * static_cast<size_t>(m0[x]), 3);
    return;
  }
  const int32_t* m1 = p.m1.data();
  const float* fr = p.fr.data();
  for (size_t x = 0; x < n; ++x, out += 3) {
    const uint8_t* a = src + 3 * static_cast<size_t>(m0[x]);
    float v[3];
    if (p.Resampled) {
      const uint8_t* b = src + 3 * static_cast<size_t>(m1[x]);
      const float f = fr[x];
      for (int c = 0; c < 3; ++c) v[c] = static_cast<float>(b[c]) * f + (1 - f) * static_cast<float>(a[c]);
    } else {
      // fr is 0: the blend gives the m0 pixel exactly.
      for (int c = 0; c < 3; ++c) v[c] = a[c];
    }
    if (p.Gradient) correct(p, x, v);
    for (int c = 0; c < 3; ++c) out[c] = toByte(v[c]);
  }
}

}  // namespace

void renderSmartFrame(const SmartPlan& plan, const uint8_t* src, uint8_t* out, double t) {
  if (!plan.scenes.empty()) {
    size_t i = 0;
    while (i + 1 < plan.scenes.size() && plan.scenes[i + 1].From <= t + 0.000001) ++i;
    renderSmartFrame(*plan.scenes[i].plan, src, out, t);
    return;
  }
  const size_t H = static_cast<size_t>(plan.H);
  if (!plan.parts.empty()) {
    const size_t O = static_cast<size_t>(plan.OutW);
    std::memset(out, 0, O * H * 3);
    for (const smartPart& part : plan.parts) {
      const size_t pw = static_cast<size_t>(part.plan->OutW);
      if (part.buf.size() != pw * H * 3) part.buf.assign(pw * H * 3, 0);
      renderSmartFrame(*part.plan, src, part.buf.data(), t);
      for (const smartSeg& s : part.segs)
        for (size_t y = 0; y < H; ++y)
          std::memcpy(out + (s.to + O * y) * 3, part.buf.data() + (s.from + pw * y) * 3, static_cast<size_t>(s.w) * 3);
    }
    return;
  }
  // Rows are independent: large frames are split over threads, each row rendered
  // exactly as it would be on one.
  const size_t inRow = static_cast<size_t>(plan.SrcW) * 3, outRow = static_cast<size_t>(plan.OutW) * 3;
  const bool light = !plan.Resampled && !plan.Gradient;
  const size_t minRows = light ? H : std::max<size_t>(1, (size_t{1} << 16) / std::max(1, plan.OutW));
  parallelFor(H, minRows, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) renderRow(plan, src + y * inRow, out + y * outRow);
  });
}

}  // namespace media
