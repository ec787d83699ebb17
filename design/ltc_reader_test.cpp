/*
 * Checks the timecode reader against the program's own writer and against signals built here,
 * whose edges may fall at any fraction of a sample. ltcSignal steps through timecodes with next,
 * turns the bits of each frame into edge positions and paints the level between them; the tests
 * hand the samples to readLTC, findLTC or decodeLTC and compare what comes back. Positions are in
 * samples at the fixed kR, so at 25 fps a frame is 1920 samples and a bit 24.
 */
#include "design/ltc_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "core/fs.h"
#include "media/ltc.h"
#include "media/test_util.h"

using namespace design;

namespace {

constexpr double kR = 48000;

struct tc {
  int h, m, s, f;
};

// The next timecode; with drop frame, numbers 00 and 01 are skipped at each minute but every tenth.
tc next(tc t, int fps, bool drop) {
  // Numbers are skipped only after a minute rolls over: with drop frame 00:00:59:29 goes to
  // 00:01:00:02, while 00:09:59:29 goes to 00:10:00:00. An hour rollover sets m to 0 first, so it
  // skips nothing.
  if (++t.f < fps) return t;
  t.f = 0;
  if (++t.s < 60) return t;
  t.s = 0;
  if (++t.m == 60) t.m = 0, t.h = (t.h + 1) % 24;
  if (drop && t.m % 10 != 0) t.f = 2;
  return t;
}

// Biphase-mark LTC from start, beginning at offset seconds into secs seconds of samples.
// Each sample is the signal averaged over its own span, so edges fall between samples.
std::vector<float> ltcSignal(tc start, int fps, double rate, bool drop, double offset, double secs, float amp = 0.5f) {
  const size_t total = static_cast<size_t>(secs * kR);
  std::vector<float> out(total, 0);
  const double bitLen = kR / (80 * rate);
  std::vector<double> edges;
  const media::ltcRate lr{fps, rate, drop};
  double t0 = offset * kR;
  // Whole frames are written until one would start at or past the end, so the last may run over;
  // the bound on j below cuts it off.
  for (tc t = start; t0 < total; t = next(t, fps, drop)) {
    for (uint8_t b : media::ltcBits(lr, t.h, t.m, t.s, t.f)) {
      edges.push_back(t0);
      if (b) edges.push_back(t0 + bitLen / 2);
      t0 += bitLen;
    }
  }
  edges.push_back(t0);
  float level = amp;
  for (size_t e = 0; e + 1 < edges.size(); ++e, level = -level) {
    const double a = edges[e], b = edges[e + 1];
    for (int64_t j = std::max<int64_t>(0, int64_t(std::floor(a + 0.5))); j < int64_t(total) && j - 0.5 < b; ++j) {
      // Sample j spans j - 0.5 to j + 0.5. An edge at 20.02 gives sample 20 0.52 of the old level
      // and 0.48 of the opposite one, so with a level of 0.5 it becomes 0.02.
      const double overlap = std::min(b, j + 0.5) - std::max(a, j - 0.5);
      if (overlap > 0) out[j] += static_cast<float>(level * overlap);
    }
  }
  return out;
}

std::vector<float> interleave(const std::vector<float>& l, const std::vector<float>& r) {
  std::vector<float> out(2 * l.size());
  for (size_t i = 0; i < l.size(); ++i) out[2 * i] = l[i], out[2 * i + 1] = r[i];
  return out;
}

}  // namespace

TEST(LtcReader, ReadsTheProgramsOwnWriter) {
  media::testing::TempDir dir;
  const std::string path = dir / "ltc.pcm";
  ASSERT_TRUE(media::WriteLTC(path, "10:00:00:00", 25, 20));
  const std::string raw = *core::fs::readFile(path);
  std::vector<float> s(raw.size() / 2);
  // Bytes are joined low one first; the uint8_t casts keep a low byte above 127 from being
  // sign-extended over the high one.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8) / 32768.0f;
  s.resize(20 * 48000);

  auto got = readLTC(s, kR);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->fps, 25);
  EXPECT_EQ(got->rate, 25);
  EXPECT_FALSE(got->drop);
  EXPECT_EQ(got->start, "10:00:00:00");
  EXPECT_EQ(got->frames, 900000);
  auto frames = decodeLTC(s, kR);
  EXPECT_GE(frames.size(), 498u);  // all 500 but the first, whose opening edge only sets the sign
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_NEAR(frames[i].at - frames[i - 1].at, 1920, 0.5) << i;

  const std::vector<float> silence(s.size(), 0);
  EXPECT_EQ(findLTC(interleave(silence, s), 2, kR)->channel, 1);
  EXPECT_EQ(findLTC(interleave(s, s), 2, kR)->channel, 0);
  EXPECT_FALSE(findLTC(interleave(silence, silence), 2, kR));
}

// The start belongs to sample 0, not to the first frame read: with an offset of 0.5 s at 25 fps,
// 12.5 frames count as 13, and 900012 - 13 = 899999. Below zero the count wraps by a day of
// 2160000 frames, so 5 - 12 becomes 2159993. With drop frame 00:01:00;02 is frame 1800, as that
// minute has no numbers 00 and 01.
TEST(LtcReader, RatesAndTheFirstSample) {
  struct Case {
    const char* name;
    tc start;
    int fps;
    double rate;
    bool drop;
    double offset;
    const char* wantStart;
    long long wantFrames;
    double wantRate;
  } cases[] = {
      {"projected back to the first sample", {10, 0, 0, 12}, 25, 25, false, 0.48, "10:00:00:00", 900000, 25},
      {"half a frame counts as a whole", {10, 0, 0, 12}, 25, 25, false, 0.5, "09:59:59:24", 899999, 25},
      {"before midnight", {0, 0, 0, 5}, 25, 25, false, 0.48, "23:59:59:18", 2159993, 25},
      {"drop frame", {0, 1, 0, 2}, 30, 30000.0 / 1001, true, 0, "00:01:00;02", 1800, 30000.0 / 1001},
      {"non-drop at 29.97", {1, 2, 3, 4}, 30, 30000.0 / 1001, false, 0, "01:02:03:04", 30 * 3723 + 4, 30000.0 / 1001},
      {"30", {1, 2, 3, 4}, 30, 30, false, 0, "01:02:03:04", 30 * 3723 + 4, 30},
      {"24", {0, 0, 10, 0}, 24, 24, false, 0, "00:00:10:00", 240, 24},
      {"23.976", {0, 0, 10, 0}, 24, 24000.0 / 1001, false, 0, "00:00:10:00", 240, 24000.0 / 1001},
  };
  for (const auto& c : cases) {
    auto got = readLTC(ltcSignal(c.start, c.fps, c.rate, c.drop, c.offset, 20), kR);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->fps, c.fps) << c.name;
    EXPECT_EQ(got->rate, c.wantRate) << c.name;
    EXPECT_EQ(got->drop, c.drop) << c.name;
    EXPECT_EQ(got->start, c.wantStart) << c.name;
    EXPECT_EQ(got->frames, c.wantFrames) << c.name;
  }
}

TEST(LtcReader, PolarityAndGlitches) {
  std::vector<float> s = ltcSignal({10, 0, 0, 0}, 25, 25, false, 0.1, 5);
  const std::vector<ltcFrame> clean = decodeLTC(s, kR);
  for (float& v : s) v = -v;
  auto inverted = readLTC(s, kR);
  ASSERT_TRUE(inverted);
  EXPECT_EQ(inverted->start, "09:59:59:22");  // 2.5 frames before the first, counted as 3
  EXPECT_EQ(decodeLTC(s, kR).size(), clean.size());

  // A short spike inside one bit (the minutes tens of a frame) spoils that frame and no other.
  for (int j = 10; j < 13; ++j) s[48000 + j] = -s[48000 + j] * 1.5f;
  const std::vector<ltcFrame> glitched = decodeLTC(s, kR);
  auto key = [](const ltcFrame& f) { return std::tuple(f.h, f.m, f.s, f.f, std::lround(f.at)); };
  std::set<std::tuple<int, int, int, int, long>> want;
  for (const auto& f : clean) want.insert(key(f));
  int spoilt = 0;
  for (const auto& f : glitched) spoilt += !want.count(key(f));
  // A misread frame adds 1 to spoilt and leaves the sizes equal; a lost one leaves spoilt at 0 and
  // glitched one shorter. Both sum to 1.
  EXPECT_EQ(spoilt + clean.size() - glitched.size(), 1u);
  EXPECT_EQ(readLTC(s, kR)->start, "09:59:59:22");
}

TEST(LtcReader, NoTimecode) {
  struct Case {
    const char* name;
    std::vector<float> s;
    // False where decodeLTC may still return frames: 0.3 s at 25 fps holds 7.5 of them, and only
    // readLTC has to refuse.
    bool noFrames = true;
  } cases[] = {
      {"silence", std::vector<float>(480000, 0)},
      {"too quiet", ltcSignal({10, 0, 0, 0}, 25, 25, false, 0, 10, 0.004f)},
      {"fewer than ten frames", ltcSignal({10, 0, 0, 0}, 25, 25, false, 0, 0.3), false},
      {"steady tone in the bit range", {}},
      {"tone too fast for timecode", {}},
  };
  cases[3].s.resize(480000);
  cases[4].s.resize(480000);
  for (size_t i = 0; i < 480000; ++i) {
    // 24 samples is a whole 0 bit at 25 fps, so this tone looks like an endless run of 0 bits,
    // which holds no sync word. The 4000 Hz tone's 6 samples are only half of a half bit.
    cases[3].s[i] = 0.5f * std::sin(2 * M_PI * 1000 * i / kR);  // half period 24 samples
    cases[4].s[i] = 0.5f * std::sin(2 * M_PI * 4000 * i / kR);
  }
  for (const auto& c : cases) {
    EXPECT_FALSE(readLTC(c.s, kR)) << c.name;
    if (c.noFrames) { EXPECT_TRUE(decodeLTC(c.s, kR).empty()) << c.name; }
  }
}
