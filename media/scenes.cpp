// Scene detection on 1024 × 20 thumbnails and the per-scene smart-extend plan.
#include "media/scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "core/proc.h"
#include "media/analysis_cache.h"
#include "media/filestamp.h"

namespace media {

namespace {

// One thumbnail in rgb24 takes 1024 * 20 * 3 = 61440 bytes, the unit in which the pipe is read.
constexpr int kThumbW = 1024, kThumbH = 20;

analysisCache<std::string, std::vector<double>> sceneStartCache;

}  // namespace

// Returns the mean brightness of each column: values of 100 and 200 in a column two pixels high
// give 150. The frame must be packed RGB without row padding, and h must be above 0.
std::vector<float> frameProfile(const uint8_t* frame, int w, int h) {
  std::vector<float> sum(w, 0.f);
  const uint8_t* p = frame;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) sum[x] += luma(p[0], p[1], p[2]);
  const float fh = static_cast<float>(h);
  for (float& s : sum) s /= fh;
  return sum;
}

// Takes the brightest minus the darkest pixel within each sampled column and averages that over
// the columns, so a flat frame gives 0, and so do plain vertical stripes. A step of 4 on a width
// of 10 samples columns 0, 4 and 8; step must be above 0 or the loop never ends.
double frameDetail(const uint8_t* frame, int w, int h, int step) {
  double total = 0;
  int cols = 0;
  for (int x = 0; x < w; x += step, ++cols) {
    const uint8_t* p = frame + 3 * x;
    float lo = luma(p[0], p[1], p[2]), hi = lo;
    for (int y = 1; y < h; ++y) {
      const uint8_t* q = p + static_cast<size_t>(y) * w * 3;
      float l = luma(q[0], q[1], q[2]);
      lo = std::min(lo, l);
      hi = std::max(hi, l);
    }
    total += hi - lo;
  }
  return total / std::max(1, cols);
}

// Appends one entry to detail, spread and change, so an index in them is a frame number. Frames
// must arrive in order and with the same width, because each profile is compared with the previous
// one. The first frame has no predecessor and gets a change of 0.
void sceneMeter::add(const uint8_t* frame, int w, int h) {
  detail.push_back(frameDetail(frame, w, h, 1));
  std::vector<float> prof = frameProfile(frame, w, h);
  double mean = 0;
  for (float v : prof) mean += v;
  mean /= std::max(1, w);
  double sp = 0, ch = 0;
  for (int x = 0; x < w; ++x) {
    sp += std::fabs(prof[x] - mean);
    if (!prev_.empty()) ch += std::fabs(prof[x] - prev_[x]);
  }
  spread.push_back(sp / std::max(1, w));
  change.push_back(ch / std::max(1, w));
  prev_ = std::move(prof);
}

// Finds two kinds of scene start, dips into dark frames and hard cuts, then drops those too close
// together or too near either end. Clips shorter than about a second, or with little detail, give
// none.
std::vector<double> pickSceneStarts(const sceneMeter& m, double fps) {
  if (fps <= 0) return {};
  const int n = static_cast<int>(m.detail.size());
  if (n < static_cast<int>(fps)) return {};
  std::vector<double> sorted = m.detail;
  std::sort(sorted.begin(), sorted.end());
  // The upper quartile of detail stands for a normal bright frame: with 8 frames it is sorted[6].
  // If it is 40, frames below 6 count as dark.
  const double D = sorted[3 * static_cast<size_t>(n) / 4];
  if (D < 4) return {};
  auto dark = [&](int i) { return m.detail[i] < 0.15 * D; };

  std::vector<int> starts;
  bool seen = false;
  for (int e = 0; e < n;) {
    if (dark(e)) {
      // Consumes the whole dark run and places one start at its darkest frame. A run that opens or
      // ends the clip separates no two scenes and gives no start.
      int l = e, darkest = e;
      while (l + 1 < n && dark(l + 1)) {
        ++l;
        if (m.detail[l] < m.detail[darkest]) darkest = l;
      }
      if (seen && l + 1 < n) {
        starts.push_back(darkest);
        seen = false;
      }
      e = l + 1;
      continue;
    }
    if (seen && e > 0 && !dark(e - 1)) {
      std::vector<double> window;
      // Starts at 1 because change[0] is 0 by definition and would pull the median down.
      for (int i = std::max(1, e - 6); i <= std::min(e + 6, n - 1); ++i)
        if (i != e) window.push_back(m.change[i]);
      if (!window.empty()) {
        std::sort(window.begin(), window.end());
        const double M = window[window.size() / 2];
        const double c = m.change[e];
        // A cut must stand out against both the contrast of the two frames and the usual motion
        // around it. With spreads of 20 and 30 and a median of 1, the change must exceed both 25
        // and 6.
        if (c > 0.5 * (m.spread[e - 1] + m.spread[e]) && c > 5 * M + 1) starts.push_back(e);
      }
    }
    seen = true;
    ++e;
  }

  std::vector<double> kept;
  const double end = n / fps;
  double last = 0;
  for (int k : starts) {
    double h = k / fps;
    // Since last begins at 0, starts in the first half second go too. For 100 frames at 25 fps,
    // frame 10 (0.4 s) and frame 90 (3.6 of 4 s) are dropped, and frame 50 (2 s) is kept.
    if (h - last >= 0.5 && end - h >= 0.5) {
      kept.push_back(h);
      last = h;
    }
  }
  return kept;
}

std::vector<double> findSceneStarts(const std::string& ffmpeg, const VideoInfo& v) {
  if (v.FPS <= 0) return {};
  sceneMeter m;
  auto r = core::proc::run(
      {{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-i", ffmpegInput(v.Path), "-t", "60", "-an", "-vf",
        fmt::format("scale={}:{}:flags=area,format=rgb24", kThumbW, kThumbH), "-f", "rawvideo", "pipe:1"}},
      {.reader =
           [&](int fd) {
             // One buffer serves all frames, as the meter keeps only numbers derived from it. A
             // short read ends the loop, so an incomplete last frame is not counted.
             Frame buf(kThumbW * kThumbH * 3);
             while (core::proc::readFull(fd, buf.data(), buf.size()) == buf.size()) m.add(buf.data(), kThumbW, kThumbH);
           },
       .onStderr = [](std::string_view) {}});
  if (!r) return {};
  return pickSceneStarts(m, v.FPS);
}

std::vector<double> sceneStarts(const std::string& ffmpeg, const VideoInfo& v) {
  std::string key = v.Path;
  // Including the stamp gives a changed file a new key, so its old starts are not reused.
  if (auto st = stampOf(v.Path)) key = fmt::format("{}|{}|{}", v.Path, st->mod, st->size);
  if (auto found = sceneStartCache.find(key)) return *found;
  std::vector<double> starts = findSceneStarts(ffmpeg, v);
  sceneStartCache.store(key, starts);
  return starts;
}

namespace {

// One run of analysis frames planned together.
struct seg {
  // Frame indices, with b exclusive.
  int a = 0, b = 0;
  double from = 0;
  core::Result<SmartPlan> plan = core::fail("");
};

// The residual as a share of the output width, so plans can be compared: 12 pixels in 4800 is
// 0.0025. A plan without resampling counts as 0.
double resampling(const SmartPlan& p) { return p.Resampled ? std::fabs(static_cast<double>(p.Residual)) / p.OutW : 0; }

}  // namespace

// Plans the clip as a whole and scene by scene, and returns scenes only when there are at least
// two that one plan doesn't serve as well. The frames must be spaced a quarter second apart, since
// start times are multiplied by 4 to find their index.
core::Result<SmartPlan> planScenesAt(const std::vector<double>& starts, std::span<const Frame> frames, int w, int h,
                                     int outW) {
  const int N = static_cast<int>(frames.size());
  auto plan = [&](int a, int b) { return planSmartFrames(frames.subspan(a, b - a), w, h, outW); };
  core::Result<SmartPlan> whole = plan(0, N);
  if (starts.empty()) return whole;

  std::vector<seg> segs;
  int c = 0;
  double t = 0;
  for (size_t i = 0; i <= starts.size(); ++i) {
    const bool end = i == starts.size();
    // The first frame at or after the start: 2.1 s gives 8.4 and so frame 9. The small subtraction
    // keeps a product just above a whole number, such as 8.0000000001, from moving on to the next
    // frame.
    const int f = end ? N : static_cast<int>(std::min<double>(std::ceil(4 * starts[i] - 0.000000001), N));
    // A piece of fewer than two frames joins the piece before it; with none before it, its frame
    // is left out of every scene.
    if (f - c > 1) segs.push_back({c, f, t});
    else if (!segs.empty()) segs.back().b = f;
    c = f;
    if (!end) t = starts[i];
  }
  if (segs.size() <= 1) return whole;

  for (seg& s : segs) {
    s.plan = plan(s.a, s.b);
    if (!s.plan) {
      if (smartDebug()) fmt::print(stderr, "scene from {:.2f} s: {}\n", s.from, s.plan.error().message);
      // One scene that can't be planned gives up the split, and the whole-clip plan is used if
      // there is one.
      if (whole) return whole;
      return core::failf("{} (in the part from {:.1f} s)", s.plan.error().message, s.from);
    }
  }

  // Neighbours that repeat alike are planned as one.
  for (size_t j = 0; j + 1 < segs.size();) {
    // Periods of 400 and 406 differ by 6, within the tolerance of 400 / 50 = 8, so they are
    // joined. After a join j stays put, so the merged piece is compared with its next neighbour;
    // if the joint plan fails, both stay as they were.
    const int P1 = segs[j].plan->Period, P2 = segs[j + 1].plan->Period;
    const int tol = std::max(2, std::min(P1, P2) / 50);
    if (std::abs(P1 - P2) <= tol) {
      if (auto joined = plan(segs[j].a, segs[j + 1].b)) {
        segs[j].b = segs[j + 1].b;
        segs[j].plan = std::move(joined);
        segs.erase(segs.begin() + static_cast<ptrdiff_t>(j) + 1);
        continue;
      }
    }
    ++j;
  }
  if (segs.size() == 1) return std::move(segs[0].plan);

  if (whole) {
    const double Pw = whole->Period;
    bool fits = true;
    double most = 0;
    for (const seg& s : segs) {
      const double Ps = s.plan->Period;
      // The whole plan also fits a scene whose period divides its own: 1200 against 400 gives k =
      // 3, with a difference of up to 15 allowed. It is then preferred only if it resamples no
      // more than the worst scene does.
      const double k = std::max(1.0, std::round(Pw / Ps));
      if (std::fabs(Pw - k * Ps) > std::max(3.0, k * Ps / 80)) fits = false;
      most = std::max(most, resampling(*s.plan));
    }
    if (fits && most >= resampling(*whole)) return whole;
  }

  SmartPlan out;
  out.SrcW = w;
  out.H = h;
  out.OutW = outW;
  out.Period = segs[0].plan->Period;
  // Moves each plan out of its piece, so segs must not be read for plans after this.
  for (seg& s : segs) out.scenes.push_back({s.from, std::make_shared<const SmartPlan>(std::move(*s.plan))});
  // The first piece may start later when a short opening was left out; its plan then covers the
  // clip from the beginning.
  out.scenes[0].From = 0;
  return out;
}

core::Result<SmartPlan> planScenes(const std::string& ffmpeg, const VideoInfo& v, std::span<const Frame> frames, int w,
                                   int h, int outW) {
  return planScenesAt(sceneStarts(ffmpeg, v), frames, w, h, outW);
}

}  // namespace media
