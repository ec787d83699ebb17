/*
 * Finds timecode recorded as sound and works out the time at the first sample. findLTC tries the
 * channels in turn with readLTC, whose decodeLTC turns the signal into zero-crossing times, the
 * gaps between them into bits, and 80 bits ending in the sync word into a frame. readLTC then
 * picks the frame rate, looks for a steady run of frames and counts back from it. Positions are in
 * samples, fractions included, and R is the sample rate.
 */
#include "design/ltc_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "design/analyser.h"

namespace design {

namespace {

// Zero-crossing times of the signal, hysteresis at 0.2 × the peak. The first
// transition only sets the sign state, as nothing before it gives it a start.
std::vector<double> transitions(std::span<const float> x) {
  std::vector<double> times;
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::fabs(v));
  if (peak < 0.01f) return times;
  // Once positive, the signal must fall below -T to flip, so ripple around zero adds no crossings.
  const float T = 0.2f * peak;
  enum { none, positive, negative } state = none;
  const int64_t n = static_cast<int64_t>(x.size());
  for (int64_t j = 0; j < n; ++j) {
    const float v = x[j];
    const bool flip = state == positive ? v < -T : state == negative ? v > T : (v > T || v < -T);
    if (!flip) continue;
    if (state != none) {
      double t = static_cast<double>(j);
      const bool pos = v > 0;
      for (int64_t k = j - 1; k >= std::max<int64_t>(0, j - 19); --k) {
        if ((x[k] > 0) != pos) {
          // A straight line between the two samples gives the crossing: -0.2 then 0.6 puts it 0.2
          // / 0.8 = 0.25 of a sample after k.
          const float frac = x[k] / (x[k] - x[k + 1]);
          t = static_cast<double>(k) + frac;
          break;
        }
      }
      times.push_back(t);
    }
    state = v < 0 ? negative : positive;
  }
  return times;
}

constexpr std::array<int, 16> kSync = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};

// Reads the frame held in 80 bits ending with the sync word; none for impossible values.
std::optional<ltcFrame> frameOf(const bit* b) {
  // Digits arrive lowest bit first, with units and tens in separate fields: units 9 and tens 2
  // make frame 29.
  auto field = [&](int from, int width) {
    int v = 0;
    for (int i = 0; i < width; ++i) v |= b[from + i].value << i;
    return v;
  };
  ltcFrame fr;
  fr.at = b[0].at;
  fr.f = field(0, 4) + 10 * field(8, 2);
  fr.drop = b[10].value != 0;
  fr.s = field(16, 4) + 10 * field(24, 3);
  fr.m = field(32, 4) + 10 * field(40, 3);
  fr.h = field(48, 4) + 10 * field(56, 2);
  if (fr.f >= 30 || fr.s >= 60 || fr.m >= 60 || fr.h >= 24) return std::nullopt;
  return fr;
}

}  // namespace

std::vector<ltcFrame> decodeLTC(std::span<const float> samples, double R) {
  std::vector<ltcFrame> frames;
  const std::vector<double> t = transitions(samples);
  if (t.size() < 400) return frames;

  const size_t first = std::min<size_t>(t.size() - 1, 4000);
  std::vector<double> d(first);
  for (size_t i = 0; i < first; ++i) d[i] = t[i + 1] - t[i];
  // A 0 is one full-length gap and a 1 two halves, so a high percentile of the gaps estimates the
  // bit period. At 48000 Hz periods from about 15.5 to 32.6 samples are accepted.
  double E = percentile(d, 0.9);
  if (E < R / 2480 * 0.8 || E > R / 1840 * 1.25) return frames;

  std::vector<bit> held;  // only the latest 80 bits matter; older ones are trimmed in batches
  held.reserve(320);
  bool pending = false;
  double pendingAt = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const double di = t[i + 1] - t[i];
    if (di > 0.75 * E) {
      held.push_back({0, t[i]});
      pending = false;
      // The period follows the tape's speed by 5% per bit. With E at 20, gaps over 15 are a 0 and
      // those over 6 up to 15 are halves.
      E = 0.95 * E + 0.05 * di;
    } else if (di > 0.3 * E && pending) {
      held.push_back({1, pendingAt});
      E = 0.95 * E + 0.05 * (t[i + 1] - pendingAt);
      pending = false;
    } else if (di > 0.3 * E) {
      pendingAt = t[i];
      pending = true;
      continue;
    } else {
      continue;  // noise shorter than 0.3 bit periods
    }
    if (held.size() < 80) continue;
    const bit* last = held.data() + held.size() - 80;
    bool sync = true;
    for (int k = 0; k < 16 && sync; ++k) sync = last[64 + k].value == kSync[k];
    if (sync) {
      if (auto fr = frameOf(last)) frames.push_back(*fr);
      held.clear();
    } else if (held.size() >= 300) {
      // Keeps 79 bits, so the next one completes a window again and no sync position is missed.
      held.erase(held.begin(), held.end() - 79);
    }
  }
  return frames;
}

std::optional<ltcFound> readLTC(std::span<const float> samples, double R) {
  const std::vector<ltcFrame> fr = decodeLTC(samples, R);
  if (fr.size() < 10) return std::nullopt;
  int maxF = 0;
  for (const auto& f : fr) maxF = std::max(maxF, f.f);
  const double r = R / ((fr.back().at - fr.front().at) / static_cast<double>(fr.size() - 1));

  ltcFound out;
  // A frame number of 25 or more can't occur at 25 fps, nor 24 at 24 fps, so the numbers settle
  // the rate even where lost frames lower the measured r.
  if (maxF >= 25 || r > 27.5) {
    out.fps = 30;
    if (fr.front().drop || std::fabs(r - 30) > std::fabs(r - 29.97)) {
      out.rate = 30000.0 / 1001;
      out.drop = fr.front().drop;
    } else {
      out.rate = 30;
    }
  } else if (maxF >= 24 || r > 24.5) {
    out.fps = 25;
    out.rate = 25;
  } else {
    out.fps = 24;
    out.rate = std::fabs(r - 24) > std::fabs(r - 23.976) ? 24000.0 / 1001 : 24;
  }
  const int64_t fps = out.fps;
  auto count = [&](const ltcFrame& f) {
    int64_t c = fps * (3600 * int64_t(f.h) + 60 * f.m + f.s) + std::min<int64_t>(f.f, fps - 1);
    if (out.drop) {
      // Drop-frame skips two numbers a minute except in every tenth: 00:01:00;02 is 1802 - 2 =
      // 1800.
      const int64_t M = 60 * int64_t(f.h) + f.m;
      c -= 2 * (M - M / 10);
    }
    return c;
  };

  size_t i = 0;
  for (; i + 5 < fr.size(); ++i) {
    const int64_t c = count(fr[i]);
    bool run = true;
    // Six consecutive counts are required, so a misread frame can't set the start.
    for (int k = 1; k <= 5 && run; ++k) run = count(fr[i + k]) == c + k;
    if (run) break;
  }
  if (i + 5 >= fr.size()) return std::nullopt;

  const int64_t g = static_cast<int64_t>(std::round(fr[i].at / R * out.rate));
  int64_t frames = count(fr[i]) - g;
  if (frames < 0) frames += fps * 86400;
  out.frames = frames;

  int64_t N = frames;
  if (out.drop) {
    // Puts the skipped numbers back, with 17982 frames in ten minutes: 1800 gives 1800 + 2 = 1802,
    // shown as 00:01:00;02.
    const int64_t D = frames / 17982, q = frames % 17982;
    N = frames + 18 * D;
    if (q >= 2) N += 2 * ((q - 2) / 1798);
  }
  out.start = fmt::format("{:02d}:{:02d}:{:02d}{}{:02d}", (N / (fps * 3600)) % 24, (N / (fps * 60)) % 60,
                          (N / fps) % 60, out.drop ? ";" : ":", N % fps);
  return out;
}

std::optional<ltcFound> findLTC(std::span<const float> interleaved, int channels, double R) {
  if (channels <= 0) return std::nullopt;
  const size_t n = interleaved.size() / static_cast<size_t>(channels);
  std::vector<float> one(n);
  for (int c = 0; c < channels; ++c) {
    for (size_t i = 0; i < n; ++i) one[i] = interleaved[i * channels + c];
    if (auto found = readLTC(one, R)) {
      found->channel = c;
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace design
