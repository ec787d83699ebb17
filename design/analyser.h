// Music analysis at 100 frames a second: loudness lanes, spectrum bands, onsets,
// tempo and beats of a track decoded to mono samples at 24,000 Hz.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "design/music_info.h"

namespace design {

inline constexpr int kMusicRate = 24000;  // samples per second
inline constexpr int kWindow = 1024;      // window and transform length
inline constexpr int kHop = 240;          // samples per frame (10 ms)
inline constexpr int kBins = kWindow / 2;
inline constexpr int kBandCount = 16;

// One frame's transform: the linear magnitudes of the bins and their logarithms
// (bins 1 … kBins − 1).
struct frameSpectrum {
  std::array<double, kBins> mag{}, L{};
};

// What one frame adds to the series.
struct frameValues {
  std::array<double, 4> lanes{};  // overall, bass, mid, treble
  std::array<double, kBandCount> bands{};
  double flux = 0, bassFlux = 0;
};

// Streams blocks of samples into per-frame series. Not thread-safe: one task at a time;
// spectrum and values keep no state, so several threads may call them at once.
struct musicAnalyser {
  std::array<float, kWindow> ring{};   // the latest samples, oldest first
  std::array<double, kWindow> win{};   // periodic Hann window
  std::array<std::vector<double>, 4> lv;  // overall, bass, mid, treble
  std::array<std::vector<double>, kBandCount> spec;
  std::vector<double> flux, bassFlux;
  std::array<int, kBandCount> specLo{}, specHi{};
  int bassLo = 2, bassHi = 6, midHi = 85, trebHi = 427;
  int64_t samplesIn = 0;

  // Takes one block of at most kHop samples and makes one frame.
  void push(std::span<const float> samples);
  // Returns the analysis; the caller fills "path", "name", "ltc" and "marks".
  musicInfo result() const;

  // The transform of one frame's kWindow samples, oldest first.
  void spectrum(const float* window, frameSpectrum& out) const;
  // The series values of a frame; prev is the frame before it, none for the first.
  frameValues values(const frameSpectrum& cur, const frameSpectrum* prev) const;
  // Appends one frame's values to the series.
  void append(const frameValues& v);

 private:
  frameSpectrum last_, cur_;  // the previous frame's transform and this one's
};

musicAnalyser newMusicAnalyser();

// Forward transform of kWindow points, in place.
void fft(std::complex<double>* a);

// The element at trunc(p × count) of the sorted values (at most the last); 0 for none.
double percentile(std::span<const double> values, double p);

// Decibel bytes: reference gives 255, 36 dB below it 0; all 0 when reference ≤ 0.
std::vector<uint8_t> toBytes(std::span<const double> values, double reference);

// Frames of the peaks of x that stand out from their surroundings, at least gap frames apart.
std::vector<int> pickOnsets(std::span<const double> x, int gap);

// Frame indices as seconds, to the millisecond.
std::vector<double> framesToSecs(std::span<const int> frames);

// Beat times in seconds and the tempo in beats per minute (0 when none is found).
std::pair<std::vector<double>, double> trackBeats(std::span<const double> novelty, std::span<const int> hits);

// Moves each time onto a target just before or after it; drops times that fall together.
std::vector<double> snapTo(std::span<const double> times, std::span<const double> targets);

}  // namespace design
