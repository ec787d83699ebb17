/*
 * Turns audio samples into the levels, spectrum, beats and tempo of a musicInfo. Each push slides
 * its samples into the ring window, transforms it and appends one frame to the level, band and
 * flux series, comparing the new spectrum with the one before. Once the pushes are done, result
 * reads those series: it scales levels and bands to bytes, picks onsets from the flux and fits a
 * chain of beats to them. Frames are taken as hundredths of a second, so pushes must come in order
 * and at that rate for times and tempo to hold.
 */
#include "design/analyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <numbers>

#include "core/base64.h"
#include "media/parallel.h"

namespace design {

namespace {

constexpr double kPi = std::numbers::pi;

// Twiddle factors of every stage, made once by the same recurrence the
// butterflies would run (w starts at 1 and is multiplied by exp(−2πi ÷ len)),
// so the table gives exactly the values of the plain loop without its cost.
// Real and imaginary parts are kept apart so the butterfly loops vectorise.
struct fftTables {
  std::array<int, kWindow> rev{};
  std::array<double, kWindow> twRe{}, twIm{};  // stage len starts at [len / 2]

  fftTables() {
    // j counts in bit-reversed order: the carry runs from the top bit downwards, clearing ones
    // until it can set a zero. With eight points it goes 0, 4, 2, 6, 1. This needs kWindow to be a
    // power of two.
    for (int i = 0, j = 0; i < kWindow; ++i) {
      rev[i] = j;
      int bit = kWindow >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j |= bit;
    }
    // Stage len has len / 2 factors, so the stages sit side by side without overlap: stage 2 at
    // index 1, stage 4 at 2 to 3, stage 8 at 4 to 7.
    for (int len = 2; len <= kWindow; len <<= 1) {
      const double ang = -2 * kPi / len;
      const double wr = std::cos(ang), wi = std::sin(ang);
      double r = 1, i = 0;
      for (int j = 0; j < len / 2; ++j) {
        twRe[len / 2 + j] = r;
        twIm[len / 2 + j] = i;
        // Both parts are worked out from the old r and i before either is replaced.
        const double nr = r * wr - i * wi, ni = r * wi + i * wr;
        r = nr;
        i = ni;
      }
    }
  }
};

const fftTables& tables() {
  // Built on first use; the language lets one thread build it while others wait, which matters if
  // several analysers start at once.
  static const fftTables t;
  return t;
}

double roundHalfAway(double v) { return std::round(v); }

// percentile on values that may be reordered: no copy.
double percentileOf(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  // The index is cut to a whole number and held to the last element: ten values give index 9 for p
  // = 0.99, and p = 1 would otherwise read past the end.
  const size_t i = std::min(static_cast<size_t>(p * v.size()), v.size() - 1);
  std::nth_element(v.begin(), v.begin() + i, v.end());  // the element a full sort puts there
  return v[i];
}

// The butterfly stages on values already in bit-reversed order. Plain real
// arithmetic: std::complex's operator* checks for infinities on every product.
void butterflies(double* __restrict re, double* __restrict im) {
  const fftTables& t = tables();
  for (int len = 2; len <= kWindow; len <<= 1) {
    const int half = len / 2;
    const double* __restrict wRe = &t.twRe[half];
    const double* __restrict wIm = &t.twIm[half];
    for (int s = 0; s < kWindow; s += len) {
      double* __restrict ur = re + s;
      double* __restrict ui = im + s;
      double* __restrict vr = re + s + half;
      double* __restrict vi = im + s + half;
      for (int j = 0; j < half; ++j) {
        const double xr = vr[j] * wRe[j] - vi[j] * wIm[j];
        const double xi = vr[j] * wIm[j] + vi[j] * wRe[j];
        // The upper values are saved because they are overwritten before the lower ones are
        // computed from them.
        const double ar = ur[j], ai = ui[j];
        ur[j] = ar + xr;
        ui[j] = ai + xi;
        vr[j] = ar - xr;
        vi[j] = ai - xi;
      }
    }
  }
}

}  // namespace

// Works in place on kWindow values and does not scale the result; spectrum divides by kWindow
// itself.
void fft(std::complex<double>* a) {
  const fftTables& t = tables();
  alignas(64) double re[kWindow], im[kWindow];
  for (int i = 0; i < kWindow; ++i) {
    re[t.rev[i]] = a[i].real();
    im[t.rev[i]] = a[i].imag();
  }
  butterflies(re, im);
  for (int i = 0; i < kWindow; ++i) a[i] = {re[i], im[i]};
}

musicAnalyser newMusicAnalyser() {
  musicAnalyser a;
  // A Hann window, 0 at the first sample and 1 in the middle, which softens the jump between the
  // ends of the window.
  for (int i = 0; i < kWindow; ++i) a.win[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / kWindow);
  auto edge = [](int i) {
    // Edges are spaced evenly by ratio, from 50 Hz at i = 0 to 50 × 240 = 12000 Hz at i = 16, then
    // turned into bin numbers.
    return static_cast<int>(roundHalfAway(50 * std::pow(240.0, i / 16.0) * kWindow / kMusicRate));
  };
  int lo = 1;
  for (int i = 0; i < kBandCount; ++i) {
    // Low edges can round to the same bin. Starting at the previous end and taking at least one
    // bin keeps the bands apart and their widths above zero, as values divides by the width.
    a.specLo[i] = std::max(lo, edge(i));
    a.specHi[i] = std::max(a.specLo[i] + 1, edge(i + 1));
    lo = a.specHi[i];
  }
  return a;
}

void musicAnalyser::push(std::span<const float> samples) {
  // Only the newest kWindow samples can affect the window, but samplesIn below counts them all,
  // since the duration comes from it.
  const size_t n = std::min<size_t>(samples.size(), kWindow);
  const float* src = samples.data() + (samples.size() - n);
  std::memmove(ring.data(), ring.data() + n, (kWindow - n) * sizeof(float));
  for (size_t i = 0; i < n; ++i) ring[kWindow - n + i] = src[i];
  // Must be read before append fills flux: on the first frame last_ holds no earlier spectrum to
  // compare with.
  const bool first = flux.empty();
  samplesIn += static_cast<int64_t>(samples.size());
  spectrum(ring.data(), cur_);
  append(values(cur_, first ? nullptr : &last_));
  std::swap(last_, cur_);
}

void musicAnalyser::spectrum(const float* window, frameSpectrum& out) const {
  // The windowed samples go straight into bit-reversed order, real parts only.
  const fftTables& t = tables();
  alignas(64) double re[kWindow], im[kWindow];
  for (int i = 0; i < kWindow; ++i) re[t.rev[i]] = double(window[i]) * win[i];
  std::fill(im, im + kWindow, 0.0);
  butterflies(re, im);
  for (int k = 0; k < kBins; ++k) out.mag[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) / kWindow;
  // The logarithms in a loop of their own, so the calls overlap instead of waiting on
  // a running sum.
  for (int k = 1; k < kBins; ++k) out.L[k] = std::log(1 + 1000 * out.mag[k]);
}

frameValues musicAnalyser::values(const frameSpectrum& cur, const frameSpectrum* prev) const {
  std::array<double, kBins> sq;
  for (int k = 0; k < kBins; ++k) sq[k] = cur.mag[k] * cur.mag[k];
  auto energy = [&](int from, int to) {  // bins from … to − 1
    double s = 0;
    for (int k = from; k < to; ++k) s += sq[k];
    return s;
  };
  frameValues v;
  // Lane 0 spans the bins from 1 up to trebHi; each of the other three ends where the next begins,
  // so they share no bin.
  v.lanes = {std::sqrt(energy(1, trebHi)), std::sqrt(energy(bassLo, bassHi)), std::sqrt(energy(bassHi, midHi)),
             std::sqrt(energy(midHi, trebHi))};
  // Dividing by the root of the width gives a root mean square per bin, so wide bands don't win by
  // size alone.
  for (int b = 0; b < kBandCount; ++b)
    v.bands[b] = std::sqrt(energy(specLo[b], specHi[b])) / std::sqrt(double(specHi[b] - specLo[b]));
  if (!prev) return v;  // the first frame has no flux
  // Only rises are added: a starting note counts, a fading one doesn't. The bass flux below does
  // the same on plain magnitudes.
  for (int k = 1; k < kBins; ++k)
    if (cur.L[k] - prev->L[k] > 0) v.flux += cur.L[k] - prev->L[k];
  for (int k = bassLo; k <= bassHi + 2; ++k)
    if (cur.mag[k] - prev->mag[k] > 0) v.bassFlux += cur.mag[k] - prev->mag[k];
  return v;
}

// Adds one value to each series, keeping them equally long; the readers take the length from flux
// and index the others with it.
void musicAnalyser::append(const frameValues& v) {
  for (int lane = 0; lane < 4; ++lane) lv[lane].push_back(v.lanes[lane]);
  for (int b = 0; b < kBandCount; ++b) spec[b].push_back(v.bands[b]);
  flux.push_back(v.flux);
  bassFlux.push_back(v.bassFlux);
}

double percentile(std::span<const double> values, double p) {
  std::vector<double> v(values.begin(), values.end());
  return percentileOf(v, p);
}

std::vector<uint8_t> toBytes(std::span<const double> values, double reference) {
  std::vector<uint8_t> out(values.size(), 0);
  if (reference <= 0) return out;
  for (size_t i = 0; i < values.size(); ++i) {
    // The floor keeps the logarithm finite for zero values. The 36 dB below the reference fill the
    // byte range: the reference itself gives 255, half of it (about -6 dB) 212, and -36 dB or less
    // 0.
    const double db = 20 * std::log10(std::max(values[i], 1e-12) / reference);
    out[i] = static_cast<uint8_t>(roundHalfAway(255 * std::clamp((db + 36) / 36, 0.0, 1.0)));
  }
  return out;
}

std::vector<int> pickOnsets(std::span<const double> x, int gap) {
  std::vector<int> out;
  const double p = percentile(x, 0.99);
  if (p <= 0) return out;
  const int n = static_cast<int>(x.size());
  // Lets frame 0 pass the distance test.
  int last = -gap;
  for (int i = 0; i < n; ++i) {
    if (x[i] < 0.12 * p || i - last < gap) continue;
    bool peak = true;
    // Strictly above the three frames before but only level with those after, so a plateau yields
    // one onset, at its first frame.
    for (int k = std::max(0, i - 3); k <= std::min(n - 1, i + 3) && peak; ++k)
      peak = k < i ? x[i] > x[k] : x[i] >= x[k];
    if (!peak) continue;
    const int from = std::max(0, i - 30), to = std::min(n, i + 10);
    double sum = 0;
    for (int k = from; k < to; ++k) sum += x[k];
    // The peak must also stand out from the mean of its surroundings: with p = 1 and a mean of 0.5
    // it needs at least 0.74.
    if (x[i] < 1.4 * (sum / (to - from)) + 0.04 * p) continue;
    out.push_back(i);
    last = i;
  }
  return out;
}

std::vector<double> framesToSecs(std::span<const int> frames) {
  std::vector<double> out;
  out.reserve(frames.size());
  for (int f : frames) out.push_back(roundHalfAway(f / 100.0 * 1000) / 1000);
  return out;
}

// Finds the beat period by autocorrelation, then the best-scoring chain of frames about that far
// apart. Under 400 frames, under four hits or a flat curve gives no beats and tempo 0.
std::pair<std::vector<double>, double> trackBeats(std::span<const double> d, std::span<const int> hits) {
  const int n = static_cast<int>(d.size());
  if (n < 400 || hits.size() < 4) return {};
  double mu = 0;
  for (double v : d) mu += v;
  mu /= n;
  double var = 0;
  for (double v : d) var += (v - mu) * (v - mu);
  const double sigma = std::sqrt(var / n);
  if (sigma == 0) return {};
  // Scaled to mean 0 and deviation 1, so the fixed penalty below weighs the same for loud and
  // quiet music.
  std::vector<double> z(n);
  for (int t = 0; t < n; ++t) z[t] = (d[t] - mu) / sigma;

  constexpr int kLagLo = 29, kLagHi = 201;
  std::array<double, kLagHi + 1> ac{};
  for (int l = kLagLo; l <= kLagHi; ++l) {
    double s = 0;
    for (int t = l; t < n; ++t) s += z[t] * z[t - l];
    // Longer lags have fewer products, so the mean is taken to make them comparable.
    ac[l] = s / (n - l);
  }
  int L = 30;
  double best = 0;
  for (int l = 30; l <= 100; ++l) {
    // Favours lag 50, which is 120 beats a minute: the weight is 1 there and about 0.61 at lag
    // 100. The correlation at twice the lag supports periods that keep repeating.
    const double g = std::log2(l / 50.0);
    const double score = (ac[l] + 0.5 * ac[2 * l]) * std::exp(-0.5 * g * g);
    if (l == 30 || score > best) {
      best = score;
      L = l;
    }
  }
  double P = L;
  if (L >= 31 && L <= 99) {
    // A parabola through the peak and its neighbours places the period between whole frames: 0.5,
    // 0.8 and 0.7 around lag 50 give 50.25, or 119.4 beats a minute.
    const double a = ac[L - 1], b = ac[L], c = ac[L + 1], g = a - 2 * b + c;
    if (g < 0) P = L + 0.5 * (a - c) / g;
  }
  const double bpm = roundHalfAway(6000 / P * 10) / 10;

  // Beat chain: each frame links back to the best earlier frame between half a
  // period and two periods before it; the penalty depends on the distance only.
  const int dMin = static_cast<int>(roundHalfAway(P / 2)), dMax = static_cast<int>(roundHalfAway(2 * P));
  std::vector<double> pen(dMax + 1, 0);
  for (int dd = std::max(dMin, 1); dd <= dMax; ++dd) {
    // The logarithm charges short and long steps alike: half the period and twice the period both
    // cost about 48.
    const double lr = std::log(dd / P);
    pen[dd] = 100 * (lr * lr);
  }
  std::vector<double> S(n);
  std::vector<int> back(n, -1);
  for (int m = 0; m < n; ++m) {
    int bu = -1;
    double bw = 0;
    for (int u = std::max(0, m - dMax); u <= m - dMin; ++u) {
      const double w = S[u] - pen[m - u];
      if (bu < 0 || w > bw) {
        bw = w;
        bu = u;
      }
    }
    // A link is kept only if it adds to the score; otherwise a new chain starts here and back
    // stays -1, which ends the walk back below.
    if (bu >= 0 && bw > 0) {
      S[m] = z[m] + bw;
      back[m] = bu;
    } else {
      S[m] = z[m];
    }
  }
  // The chain ends at the best frame of roughly the last two periods, so that it reaches close to
  // the end of the track.
  int end = std::max(0, n - static_cast<int>(2 * P));
  for (int m = end + 1; m < n; ++m)
    if (S[m] > S[end]) end = m;
  std::vector<int> chain;
  for (int m = end; m >= 0; m = back[m]) chain.push_back(m);
  std::reverse(chain.begin(), chain.end());

  // Beats more than half a period outside the span of the hits are dropped, so a quiet intro or
  // ending gets none.
  const int lo = hits.front() - static_cast<int>(P / 2), hi = hits.back() + static_cast<int>(P / 2);
  std::vector<int> kept;
  for (int b : chain)
    if (b >= lo && b <= hi) kept.push_back(b);
  return {framesToSecs(kept), bpm};
}

std::vector<double> snapTo(std::span<const double> times, std::span<const double> targets) {
  std::vector<double> out;
  for (double a : times) {
    // Needs targets in rising order. Takes the latest target from 0.15 s before to about 0.03 s
    // after the time, not the nearest: 1.00 with targets 0.95 and 1.03 moves to 1.03.
    auto it = std::lower_bound(targets.begin(), targets.end(), a + 0.0305);  // first not earlier
    if (it != targets.begin() && *(it - 1) >= a - 0.15) a = *(it - 1);
    // Two times can land on one target; the second is dropped, so the result strictly rises.
    if (out.empty() || a > out.back()) out.push_back(a);
  }
  return out;
}

namespace {

// The Base64 of the four level lanes, frame after frame.
std::string levelsText(const musicAnalyser& a, double p98) {
  const size_t n = a.flux.size();
  std::string levels(4 * n, '\0');
  for (int lane = 0; lane < 4; ++lane) {
    double ref = percentile(a.lv[lane], 0.98);
    // A lane far weaker than the whole is measured against a tenth of the overall level, so its
    // faint noise isn't stretched to full scale.
    if (lane > 0) ref = std::max(ref, 0.1 * p98);
    const auto bytes = toBytes(a.lv[lane], ref);
    for (size_t j = 0; j < n; ++j) levels[4 * j + lane] = static_cast<char>(bytes[j]);
  }
  return core::base64Encode(levels);
}

// The Base64 of the bands, frame after frame, against one reference for all of them.
std::string specText(const musicAnalyser& a) {
  const size_t n = a.flux.size();
  std::vector<double> all;
  all.reserve(kBandCount * n);
  for (const auto& band : a.spec) all.insert(all.end(), band.begin(), band.end());
  const double specRef = percentileOf(all, 0.99);
  all = {};
  std::string bands(kBandCount * n, '\0');
  // Each band writes only its own byte of every frame, so the workers share the string without a
  // lock.
  media::parallelFor(kBandCount, 1, [&](size_t from, size_t to) {
    for (size_t b = from; b < to; ++b) {
      const auto bytes = toBytes(a.spec[b], specRef);
      for (size_t j = 0; j < n; ++j) bands[kBandCount * j + b] = static_cast<char>(bytes[j]);
    }
  });
  return core::base64Encode(bands);
}

// Hits, kicks, beats and tempo.
void findBeats(const musicAnalyser& a, musicInfo& info) {
  const std::vector<int> hitFrames = pickOnsets(a.flux, 10);
  info.hits = framesToSecs(hitFrames);
  const std::vector<double> kicks = framesToSecs(pickOnsets(a.bassFlux, 20));

  const size_t n = a.flux.size();
  const double pf = percentile(a.flux, 0.99), pb = percentile(a.bassFlux, 0.99);
  // Each flux is divided by its own 99th percentile to bring both to one scale, then the bass
  // counts one and a half times.
  std::vector<double> novelty(n, 0);
  for (size_t j = 0; j < n; ++j) {
    if (pf > 0) novelty[j] += a.flux[j] / pf;
    if (pb > 0) novelty[j] += 1.5 * a.bassFlux[j] / pb;
  }
  auto [beats, bpm] = trackBeats(novelty, hitFrames);
  info.bpm = bpm;
  // Kicks and beats are moved onto hits, so info.hits must be filled by now.
  info.kicks = snapTo(kicks, info.hits);
  info.beats = snapTo(beats, info.hits);
}

}  // namespace

musicInfo musicAnalyser::result() const {
  musicInfo info;
  info.rate = 100;
  info.bands = kBandCount;
  info.dur = static_cast<double>(samplesIn) / kMusicRate;

  const double p98 = percentile(lv[0], 0.98);
  info.silent = p98 < 1e-5;
  // The parts only read the series: side by side they take the time of the longest.
  auto spectrumPart = std::async(std::launch::async, [&] { return specText(*this); });
  // The beat task writes here rather than into info, which this thread fills meanwhile.
  musicInfo found;
  auto beatsPart = std::async(std::launch::async, [&] {
    if (!info.silent) findBeats(*this, found);  // a silent track has no beats
  });
  info.levels = levelsText(*this, p98);
  info.spec = spectrumPart.get();
  // Waits for the task and passes on its exception, if any; found may be read only after this.
  beatsPart.get();
  info.bpm = found.bpm;
  info.beats = std::move(found.beats);
  info.kicks = std::move(found.kicks);
  info.hits = std::move(found.hits);
  return info;
}

}  // namespace design
