// The smart-extend analysis. Every step keeps the order, the float widths and the
// tie rules of the plan definition: background profile, quiet rows, gradient test,
// repeat search, cut, rearrangement, residual spread, column map, gradient tables.
#include "media/smart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include <fmt/format.h>

#include "media/parallel.h"

namespace media {

namespace {

constexpr const char* kNoFrames = "couldn't read the video";
constexpr const char* kNarrow = "this video is too narrow to extend smartly";
constexpr const char* kNoRepeat =
    "this video's artwork doesn't repeat across its width, so it can't be extended smartly";
constexpr const char* kNoCut = "couldn't find a clean place to repeat the artwork";
constexpr const char* kTooSmall = "output is too small to rearrange this video";
constexpr const char* kBadDivide = "the artwork doesn't divide well into this width";

// Thresholds of the analysis, each with what it guards.
constexpr double kQuietRowLuma = 3;         // mean luma distance of a row that shows only background
constexpr int kMinSmoothing = 5;            // least radius of the profile smoothing…
constexpr int kSmoothingPerColumns = 140;   // …else one column of radius per this many
constexpr float kGradientMinRange = 6;      // a gradient sweeps at least this far in some channel…
constexpr float kGradientMaxStep = 6;       // …and never jumps more between neighbouring columns
constexpr size_t kSampleFrames = 40;        // frames whose column statistics the searches use
constexpr double kActivityPercentile = 0.95;  // a column's activity ignores its busiest 5% of frames
constexpr int kMinPeriodPerRow = 3;         // a repeat is at least 3 heights wide…
constexpr int kMinPeriodPerColumns = 40;    // …and at least a 40th of the width
constexpr double kFlatPicture = 0.5;        // mean luma deviation below which there is nothing to repeat
constexpr double kStandsOut = 0.55;         // the best period's error against the typical one
constexpr double kNearBestFactor = 1.25;    // a shorter period counts as near-best within
constexpr double kNearBestSlack = 0.05;     // 1.25 × the best error + 0.05
constexpr int kActivityRadius = 4;          // columns either side of the activity smoothing
constexpr int kCutWindow = 30;              // columns either side that the cut score compares
constexpr int kMinCutReach = 4;             // the cut end is sought at least 4 columns…
constexpr int kCutReachPerPeriod = 20;      // …or a 20th of the repeat either side of a + P
constexpr double kCutScoreTie = 0.5;        // scores this close to the best count as equal
constexpr int kMinPlainRun = 12;            // a plain run is at least 12 columns…
constexpr int kPlainRunTenths = 3;          // …and 3 tenths of the height
constexpr double kPlainActivity = 8;        // activity below which a column is plain
constexpr size_t kPlainPerAdded = 3;        // plain columns needed per spread-out added column…
constexpr double kPlainPerRemoved = 2.5;    // …and per removed one
constexpr double kMaxResample = 0.08;       // the most a column list may be resized to fit

// Lower median of each column and channel over the given rows of every frame. The
// histograms are built per block of columns so that they stay in cache.
std::vector<float> medianProfile(std::span<const Frame> frames, int w, const std::vector<int>& rows) {
  constexpr int kBlock = 64;
  std::vector<float> prof(3 * static_cast<size_t>(w));
  const uint64_t total = frames.size() * rows.size();
  const size_t blocks = (static_cast<size_t>(w) + kBlock - 1) / kBlock;
  parallelFor(blocks, 1, [&](size_t b0, size_t b1) {
    std::vector<uint32_t> hist(kBlock * 3 * 256);
    for (size_t b = b0; b < b1; ++b) {
      const size_t x0 = b * kBlock;
      const size_t nb = (std::min<size_t>(w, x0 + kBlock) - x0) * 3;
      std::fill(hist.begin(), hist.begin() + nb * 256, 0);
      for (const Frame& f : frames)
        for (int y : rows) {
          const uint8_t* p = f.data() + (static_cast<size_t>(y) * w + x0) * 3;
          for (size_t j = 0; j < nb; ++j) ++hist[j * 256 + p[j]];
        }
      for (size_t j = 0; j < nb; ++j) {
        const uint32_t* h = &hist[j * 256];
        uint64_t below = 0;
        int v = 0;
        for (; v < 255; ++v) {
          below += h[v];
          if (2 * below >= total) break;
        }
        prof[x0 * 3 + j] = static_cast<float>(v);
      }
    }
  });
  return prof;
}

// Rows whose mean luma distance from the profile is below kQuietRowLuma: background only.
std::vector<int> quietRows(std::span<const Frame> frames, int w, int h, const std::vector<float>& prof) {
  std::vector<float> plum(w);
  for (int x = 0; x < w; ++x) plum[x] = luma(prof[3 * x], prof[3 * x + 1], prof[3 * x + 2]);
  std::vector<double> mean(h);
  const double count = static_cast<double>(frames.size()) * w;
  parallelFor(h, 1, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      double sum = 0;
      for (const Frame& f : frames) {
        const uint8_t* p = f.data() + y * w * 3;
        for (int x = 0; x < w; ++x, p += 3) sum += std::fabs(luma(p[0], p[1], p[2]) - plum[x]);
      }
      mean[y] = sum / count;
    }
  });
  std::vector<int> rows;
  for (int y = 0; y < h; ++y)
    if (mean[y] < kQuietRowLuma) rows.push_back(y);
  return rows;
}

// Mean and population deviation of the luma down each column of one frame.
struct colStats {
  std::vector<float> mean, dev;
};

colStats columnStats(const Frame& f, int w, int h) {
  std::vector<float> sum(w, 0.f), sq(w, 0.f);
  const uint8_t* p = f.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) {
      float l = luma(p[0], p[1], p[2]);
      sum[x] += l;
      sq[x] += l * l;
    }
  colStats st{std::vector<float>(w), std::vector<float>(w)};
  const float fh = static_cast<float>(h);
  for (int x = 0; x < w; ++x) {
    float m = sum[x] / fh;
    st.mean[x] = m;
    st.dev[x] = std::sqrt(std::max(0.f, sq[x] / fh - m * m));
  }
  return st;
}

// The activity of each column: the 95th-percentile frame of its largest channel range.
std::vector<double> columnActivity(std::span<const Frame> frames, int w, int h) {
  const size_t d = frames.size();
  std::vector<uint8_t> act(d * w);
  parallelFor(d, 1, [&](size_t f0, size_t f1) {
    std::vector<uint8_t> lo(3 * static_cast<size_t>(w)), hi(3 * static_cast<size_t>(w));
    for (size_t f = f0; f < f1; ++f) {
      const uint8_t* p = frames[f].data();
      std::copy(p, p + 3 * w, lo.begin());
      std::copy(p, p + 3 * w, hi.begin());
      for (int y = 1; y < h; ++y) {
        const uint8_t* row = p + static_cast<size_t>(y) * w * 3;
        for (int j = 0; j < 3 * w; ++j) {
          lo[j] = std::min(lo[j], row[j]);
          hi[j] = std::max(hi[j], row[j]);
        }
      }
      uint8_t* out = &act[f * w];
      for (int x = 0; x < w; ++x)
        out[x] = std::max({hi[3 * x] - lo[3 * x], hi[3 * x + 1] - lo[3 * x + 1], hi[3 * x + 2] - lo[3 * x + 2]});
    }
  });
  const size_t k = static_cast<size_t>(std::floor((d - 1) * kActivityPercentile));
  std::vector<double> X(w);
  for (int x = 0; x < w; ++x) {
    uint32_t count[256] = {};
    for (size_t f = 0; f < d; ++f) ++count[act[f * w + x]];
    size_t seen = 0;
    int v = 0;
    while (seen + count[v] <= k) seen += count[v++];
    X[x] = v;
  }
  return X;
}

// Mean repeat error of period p over the samples' even columns.
double repeatError(const std::vector<colStats>& samples, int w, int p) {
  double sum = 0;
  size_t n = 0;
  for (const colStats& s : samples) {
    const float* m = s.mean.data();
    const float* dv = s.dev.data();
    for (int c = 0; c + p < w; c += 2) {
      sum += static_cast<double>(std::fabs(m[c + p] - m[c])) + static_cast<double>(std::fabs(dv[c + p] - dv[c]));
      ++n;
    }
  }
  return sum / static_cast<double>(n);
}

// Score of cut end g against cut start a: how alike the columns around them are.
double cutScore(const std::vector<colStats>& samples, int w, int a, int g) {
  double sum = 0;
  size_t n = 0;
  for (const colStats& s : samples)
    for (int o = -kCutWindow; o < kCutWindow; ++o) {
      if (a + o < 0 || a + o >= w || g + o < 0 || g + o >= w) continue;
      sum += std::fabs(s.mean[a + o] - s.mean[g + o]);
      ++n;
    }
  return n ? sum / static_cast<double>(n) : 1000000000.0;
}

// One candidate rearrangement of the source columns.
struct option {
  int bad = 0;
  int absR = 0;
  int kc = 0;
  std::vector<int32_t> cols;
  int r = 0;
};

void appendRange(std::vector<int32_t>& cols, int from, int to) {
  for (int c = from; c < to; ++c) cols.push_back(c);
}

// 1-2. Background profile, again over the quiet rows when there are two or more.
std::vector<float> backgroundProfile(std::span<const Frame> frames, int W, int H) {
  std::vector<int> rows(H);
  std::iota(rows.begin(), rows.end(), 0);
  std::vector<float> prof = medianProfile(frames, W, rows);
  if (std::vector<int> quiet = quietRows(frames, W, H, prof); quiet.size() >= 2) prof = medianProfile(frames, W, quiet);
  return prof;
}

// 3-4. The gradient test on the smoothed profile S: a wide enough sweep of colour
// without a hard step anywhere in the raw profile.
bool isGradient(const std::vector<float>& prof, const std::vector<float>& S, int W) {
  float range = 0, step = 0;
  for (int ch = 0; ch < 3 && W > 0; ++ch) {
    float lo = S[ch], hi = S[ch];
    for (int x = 1; x < W; ++x) {
      lo = std::min(lo, S[3 * x + ch]);
      hi = std::max(hi, S[3 * x + ch]);
      step = std::max(step, std::fabs(prof[3 * x + ch] - prof[3 * (x - 1) + ch]));
    }
    range = std::max(range, hi - lo);
  }
  return range >= kGradientMinRange && step <= kGradientMaxStep;
}

// 5-6. The column statistics of up to kSampleFrames frames spread evenly over the run.
std::vector<colStats> sampleStats(std::span<const Frame> frames, int W, int H) {
  const size_t d = frames.size();
  const size_t n = std::min<size_t>(d, kSampleFrames);
  const size_t stride = std::max<size_t>(1, d / n);
  std::vector<colStats> samples(n);
  parallelFor(n, 1, [&](size_t s0, size_t s1) {
    for (size_t s = s0; s < s1; ++s) samples[s] = columnStats(frames[s * stride], W, H);
  });
  return samples;
}

// The repeat error of every period from pmin to pmax and the best of them.
struct repeatSearch {
  int pmin = 0, pmax = 0;
  std::vector<double> err;  // err[p - pmin]
  double E = 0;             // the least error
  int pbest = 0;            // the first period with it

  double at(int p) const { return err[p - pmin]; }
};

// 8-11. The period search; fails when no period stands out from a picture that is
// not flat.
core::Result<repeatSearch> findRepeat(const std::vector<colStats>& samples, int W, int H) {
  repeatSearch rs;
  rs.pmin = std::max(kMinPeriodPerRow * H, W / kMinPeriodPerColumns);
  rs.pmax = 2 * W / 3;  // one and a half repeats at least, so that a repeat can be seen
  if (rs.pmin >= rs.pmax) return core::fail(kNarrow);
  rs.err.resize(rs.pmax - rs.pmin + 1);
  parallelFor(rs.err.size(), 8, [&](size_t i0, size_t i1) {
    for (size_t i = i0; i < i1; ++i) rs.err[i] = repeatError(samples, W, rs.pmin + static_cast<int>(i));
  });
  rs.E = rs.err[0];
  rs.pbest = rs.pmin;
  for (int p = rs.pmin + 1; p <= rs.pmax; ++p)
    if (rs.at(p) < rs.E) rs.E = rs.at(p), rs.pbest = p;

  const size_t n = samples.size();
  double total = 0;
  for (const colStats& s : samples)
    for (float m : s.mean) total += m;
  const double mean = total / (static_cast<double>(n) * W);
  double dev = 0;
  for (const colStats& s : samples)
    for (float m : s.mean) dev += std::fabs(m - mean);
  const double devE = dev / (static_cast<double>(n) * W);
  std::vector<double> sorted = rs.err;
  std::sort(sorted.begin(), sorted.end());
  const double typical = sorted[sorted.size() / 2];
  if (smartDebug())
    fmt::print(stderr, "period {} err {:.2f} typical {:.2f} devE {:.2f}\n", rs.pbest, rs.E, typical, devE);
  if (devE < kFlatPicture || rs.E > kStandsOut * typical) return core::fail(kNoRepeat);
  return rs;
}

// 12. The shortest near-best period that is a local minimum, else the best one: a
// multiple of the true repeat scores as well as the repeat itself.
int shortestPeriod(const repeatSearch& rs) {
  for (int p = rs.pmin; p <= rs.pmax; ++p) {
    double e = rs.at(p);
    if (e > kNearBestFactor * rs.E + kNearBestSlack) continue;
    if (p > rs.pmin && e > rs.at(p - 1)) continue;
    if (p < rs.pmax && e > rs.at(p + 1)) continue;
    return p;
  }
  return rs.pbest;
}

// 13. The activity averaged over the kActivityRadius columns either side.
std::vector<double> smoothedActivity(const std::vector<double>& X, int W) {
  std::vector<double> A(W);
  for (int c = 0; c < W; ++c) {
    int lo = std::max(0, c - kActivityRadius), hi = std::min(W - 1, c + kActivityRadius);
    double sum = 0;
    for (int j = lo; j <= hi; ++j) sum += X[j];
    A[c] = sum / (hi - lo + 1);
  }
  return A;
}

// 14. The cut starts at the quietest column in the repeat before the middle.
int cutStart(const std::vector<double>& A, int W, int P) {
  int a = std::max(0, W / 2 - P);
  for (int c = a + 1, hi = std::min(W / 2, W - P); c <= hi; ++c)
    if (A[c] < A[a]) a = c;
  return a;
}

// 15. The cut ends one repeat on, where the columns around it look like those at a;
// among nearly equal scores the one closest to a + P wins.
core::Result<int> cutEnd(const std::vector<colStats>& samples, const std::vector<double>& A, int W, int a, int P) {
  const int R = std::max(kMinCutReach, P / kCutReachPerPeriod);
  const int e0 = a + P;
  const int g0 = e0 - R, g1 = std::min(e0 + R, W - 1);
  if (g0 > g1) return core::fail(kNoCut);
  std::vector<double> score(g1 - g0 + 1);
  for (int g = g0; g <= g1; ++g) score[g - g0] = cutScore(samples, W, a, g) + A[g];
  int b = g0;
  for (int g = g0 + 1; g <= g1; ++g)
    if (score[g - g0] < score[b - g0]) b = g;
  const double best = score[b - g0];
  for (int g = g0; g <= g1; ++g) {
    double sg = score[g - g0];
    if (sg > best + kCutScoreTie) continue;
    int dg = std::abs(g - e0), db = std::abs(b - e0);
    if (dg < db || (dg == db && sg < score[b - g0])) b = g;
  }
  if (b <= a) return core::fail(kNoCut);
  return b;
}

// 16. Plain columns: runs of low activity long enough to take inserted columns unseen.
std::vector<bool> plainColumns(const std::vector<double>& X, int W, int H) {
  std::vector<bool> plain(W, false);
  const int minRun = std::max(kMinPlainRun, kPlainRunTenths * H / 10);
  for (int c = 0; c < W;) {
    if (X[c] >= kPlainActivity) {
      ++c;
      continue;
    }
    int s = c;
    while (c < W && X[c] < kPlainActivity) ++c;
    if (c - s >= minRun) std::fill(plain.begin() + s, plain.begin() + c, true);
  }
  return plain;
}

// 17-18. Whole repeats of the cut [a, b) added or taken out, rounding the count both
// ways; a candidate whose leftover the plain columns can absorb wins, then the smaller
// leftover.
core::Result<option> rearrange(int W, int OutW, int a, int b, int L, const std::vector<bool>& plain) {
  const double k = static_cast<double>(OutW - W) / L;
  std::vector<option> options;
  for (double kn : {std::floor(k), std::ceil(k)}) {
    const int cn = static_cast<int>(kn);
    option o;
    o.kc = cn;
    if (cn < 0) {
      const int64_t skip = static_cast<int64_t>(a) + static_cast<int64_t>(-cn) * L;
      if (skip >= W) continue;
      o.cols.reserve(W - (skip - a));
      appendRange(o.cols, 0, a);
      appendRange(o.cols, static_cast<int>(skip), W);
    } else {
      o.cols.reserve(static_cast<size_t>(W) + static_cast<size_t>(cn) * L);
      appendRange(o.cols, 0, a);
      for (int i = 0; i <= cn; ++i) appendRange(o.cols, a, b);
      appendRange(o.cols, b, W);
    }
    o.r = OutW - static_cast<int>(o.cols.size());
    o.absR = std::abs(o.r);
    size_t Q = 0;
    for (int32_t c : o.cols) Q += plain[c];
    bool good = o.r == 0 || (o.r > 0 && Q >= kPlainPerAdded * static_cast<size_t>(o.r)) ||
                (o.r < 0 && static_cast<double>(Q) >= kPlainPerRemoved * o.absR);
    o.bad = good ? 0 : 1;
    options.push_back(std::move(o));
  }
  if (options.empty()) return core::fail(kTooSmall);
  size_t pick = 0;
  for (size_t i = 1; i < options.size(); ++i)
    if (options[i].bad < options[pick].bad ||
        (options[i].bad == options[pick].bad && options[i].absR < options[pick].absR))
      pick = i;
  return std::move(options[pick]);
}

// 20-21. The column map m0, m1, fr: the list itself when it is exactly OutW long, else
// the list resampled to OutW columns.
void mapColumns(SmartPlan& plan, std::vector<int32_t> list) {
  const int OutW = plan.OutW;
  const size_t len = list.size();
  const size_t outW = std::max(OutW, 0);
  plan.fr.assign(outW, 0.f);
  if (len == outW) {
    plan.m0 = list;
    plan.m1 = std::move(list);
    return;
  }
  plan.Resampled = true;
  plan.m0.resize(outW);
  plan.m1.resize(outW);
  const double den = std::max(1, OutW - 1);
  for (size_t x = 0; x < outW; ++x) {
    double pos = static_cast<double>(len - 1) * static_cast<double>(x) / den;
    size_t i = static_cast<size_t>(pos);
    plan.m0[x] = list[i];
    plan.m1[x] = list[std::min(i + 1, len - 1)];
    plan.fr[x] = static_cast<float>(pos - static_cast<double>(i));
  }
}

// 22. Gradient tables: the background the map carries (gm), its correction to the
// background S stretched over the new width (dg), and the renderer's divisors.
void gradientTables(SmartPlan& plan, const std::vector<float>& S) {
  const int W = plan.SrcW, OutW = plan.OutW;
  const size_t outW = std::max(OutW, 0);
  plan.gm.resize(3 * outW);
  plan.dg.resize(3 * outW);
  plan.gsum.resize(outW);
  plan.denW.resize(outW);
  plan.denB.resize(outW);
  const double den = std::max(1, OutW - 1);
  for (size_t x = 0; x < outW; ++x) {
    double pos = static_cast<double>(W - 1) * static_cast<double>(x) / den;
    int i = static_cast<int>(pos);
    int j = std::min(i + 1, W - 1);
    float f = static_cast<float>(pos - i);
    float fr = plan.fr[x];
    const float* s0 = &S[3 * static_cast<size_t>(plan.m0[x])];
    const float* s1 = &S[3 * static_cast<size_t>(plan.m1[x])];
    float gsum = 0, white = 0;
    for (int c = 0; c < 3; ++c) {
      float gm = s1[c] * fr + (1 - fr) * s0[c];
      float stretched = (1 - f) * S[3 * i + c] + f * S[3 * j + c];
      plan.gm[3 * x + c] = gm;
      plan.dg[3 * x + c] = stretched - gm;
      gsum += gm;
      white += 255 - gm;
    }
    plan.gsum[x] = gsum;
    plan.denW[x] = 1 / std::max(1.f, white);
    plan.denB[x] = 1 / std::max(1.f, gsum);
  }
}

}  // namespace

bool smartDebug() {
  const char* v = std::getenv("MOSAICOR_DEBUG");
  return v && *v;
}

std::vector<float> smoothProfile(const std::vector<float>& profile, int w, int radius) {
  std::vector<float> out(profile.size());
  if (w <= 0) return out;
  const float n = static_cast<float>(2 * radius + 1);
  for (int ch = 0; ch < 3; ++ch) {
    auto at = [&](int c) { return static_cast<double>(profile[3 * std::clamp(c, 0, w - 1) + ch]); };
    // Profile values are whole numbers, so the running sum is exact.
    double sum = 0;
    for (int c = -radius; c <= radius; ++c) sum += at(c);
    for (int c = 0; c < w; ++c) {
      out[3 * c + ch] = static_cast<float>(sum) / n;
      sum += at(c + radius + 1) - at(c - radius);
    }
  }
  return out;
}

std::vector<int32_t> spreadGaps(const std::vector<int32_t>& cols, const std::vector<bool>& plain, int r) {
  struct run {
    size_t s, e;
  };
  std::vector<run> runs;
  size_t T = 0;
  for (size_t i = 0; i < cols.size();) {
    if (!plain[cols[i]]) {
      ++i;
      continue;
    }
    size_t s = i;
    while (i < cols.size() && plain[cols[i]]) ++i;
    runs.push_back({s, i});
    T += i - s;
  }
  const int need = std::abs(r);
  std::vector<int> share(runs.size());
  struct rem {
    size_t i;
    double f;
  };
  std::vector<rem> rems;
  int given = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    double exact = static_cast<double>(need) * static_cast<double>(runs[k].e - runs[k].s) / static_cast<double>(T);
    share[k] = static_cast<int>(exact);
    given += share[k];
    rems.push_back({k, exact - std::floor(exact)});
  }
  std::stable_sort(rems.begin(), rems.end(), [](const rem& x, const rem& y) { return x.f > y.f; });
  for (size_t k = 0; k < rems.size() && given < need; ++k, ++given) ++share[rems[k].i];
  if (r < 0)
    for (size_t k = 0; k < runs.size(); ++k) share[k] = std::min<int>(share[k], runs[k].e - runs[k].s);

  std::vector<int> marks(cols.size(), 0);
  for (size_t k = 0; k < runs.size(); ++k) {
    const int c = share[k];
    const double len = static_cast<double>(runs[k].e - runs[k].s);
    for (int m = 0; m < c; ++m) ++marks[runs[k].s + static_cast<size_t>(std::floor((m + 0.5) * len / c))];
  }
  std::vector<int32_t> out;
  out.reserve(cols.size() + std::max(r, 0));
  for (size_t i = 0; i < cols.size(); ++i) {
    if (r > 0) out.insert(out.end(), static_cast<size_t>(1 + marks[i]), cols[i]);
    else if (!marks[i]) out.push_back(cols[i]);
  }
  return out;
}

core::Result<SmartPlan> planSmartFrames(std::span<const Frame> frames, int W, int H, int OutW) {
  if (frames.empty()) return core::fail(kNoFrames);

  const std::vector<float> prof = backgroundProfile(frames, W, H);
  const std::vector<float> S = smoothProfile(prof, W, std::max(kMinSmoothing, W / kSmoothingPerColumns));
  const bool gradient = isGradient(prof, S, W);

  const std::vector<colStats> samples = sampleStats(frames, W, H);
  const std::vector<double> X = columnActivity(frames, W, H);

  auto found = findRepeat(samples, W, H);
  if (!found) return std::unexpected(found.error());
  const int P = shortestPeriod(*found);

  const std::vector<double> A = smoothedActivity(X, W);
  const int a = cutStart(A, W, P);
  auto b = cutEnd(samples, A, W, a, P);
  if (!b) return std::unexpected(b.error());
  const int L = *b - a;

  const std::vector<bool> plain = plainColumns(X, W, H);
  auto chosen = rearrange(W, OutW, a, *b, L, plain);
  if (!chosen) return std::unexpected(chosen.error());

  SmartPlan plan;
  plan.SrcW = W;
  plan.H = H;
  plan.OutW = OutW;
  plan.Period = P;
  plan.Copies = chosen->kc;
  plan.Residual = chosen->r;
  plan.Gradient = gradient;

  // The leftover goes into the plain stretches when they can take it.
  std::vector<int32_t> list = std::move(chosen->cols);
  if (chosen->r != 0 && !chosen->bad) list = spreadGaps(list, plain, chosen->r);
  const size_t len = list.size();
  mapColumns(plan, std::move(list));
  if (OutW <= 0 || std::fabs(static_cast<double>(len) - OutW) / OutW > kMaxResample) return core::fail(kBadDivide);
  gradientTables(plan, S);
  return plan;
}

std::string SmartPlan::Describe() const {
  auto plural = [](int n) { return n == 1 ? "" : "s"; };
  if (!scenes.empty()) {
    std::string every;
    for (const smartScene& s : scenes) every += fmt::format("{}{}px", every.empty() ? "" : ", ", s.plan->Period);
    return fmt::format("Smart extend in {} scenes, each kept at its own repeat (every {})", scenes.size(), every);
  }
  if (parts.size() == 1) return parts[0].plan->Describe() + ", carried across the blackout zones";
  if (!parts.empty()) {
    std::string first = parts[0].plan->Describe();
    constexpr std::string_view lead = "Smart extend: ";
    if (first.starts_with(lead)) first.erase(0, lead.size());
    return fmt::format("Smart extend in each of {} sections between the blackout zones. First section: {}",
                       parts.size(), first);
  }
  std::string out = fmt::format("Smart extend: artwork repeats every {}px", Period);
  if (Copies > 0) out += fmt::format(", {} more repeat{} added in the middle", Copies, plural(Copies));
  if (Copies < 0) out += fmt::format(", {} repeat{} taken out of the middle", -Copies, plural(-Copies));
  if (Residual != 0) {
    if (Resampled) out += fmt::format(", resized {:.1f}% to fit exactly", 100.0 * std::abs(Residual) / OutW);
    else if (Residual > 0) out += fmt::format(", {}px extra spread across the gaps", Residual);
    else out += fmt::format(", gaps tightened by {}px in total", -Residual);
  }
  if (Gradient) out += ", background gradient stretched to fit";
  return out;
}

}  // namespace media
