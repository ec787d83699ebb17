#include "design/analyser.h"
#include "design/analyser_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/base64.h"
#include "media/test_util.h"

using namespace design;

namespace {

// Mono float samples at 24,000 Hz from an ffmpeg lavfi source.
std::vector<float> lavfi(const std::string& source) {
  std::string out = media::testing::runOut({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-f", "lavfi",
                                            "-i", source, "-f", "f32le", "-ac", "1", "-ar", "24000", "-"});
  std::vector<float> s(out.size() / sizeof(float));
  std::memcpy(s.data(), out.data(), s.size() * sizeof(float));
  return s;
}

musicInfo analyse(const std::vector<float>& s) {
  musicAnalyser a = newMusicAnalyser();
  for (size_t i = 0; i < s.size(); i += kHop)
    a.push(std::span<const float>(s).subspan(i, std::min<size_t>(kHop, s.size() - i)));
  return a.result();
}

std::string bytesOf(const std::string& b64) { return *core::base64Decode(b64); }

// A kick every 0.5 s: a decaying 80 Hz tone with a short noise burst on top.
std::string clicks(double secs) {
  return "aevalsrc=exprs='exp(-40*mod(t\\,0.5))*(0.8*sin(2*PI*80*t)+0.4*lt(mod(t\\,0.5)\\,0.004)*(2*random(0)-1))'"
         ":s=24000:d=" +
         std::to_string(secs);
}

}  // namespace

TEST(Analyser, BandsTouchAndCoverTheTable) {
  const int lo[16] = {2, 3, 4, 6, 8, 12, 17, 23, 33, 47, 66, 92, 130, 183, 258, 364};
  musicAnalyser a = newMusicAnalyser();
  for (int b = 0; b < 16; ++b) {
    EXPECT_EQ(a.specLo[b], lo[b]) << b;
    EXPECT_EQ(a.specHi[b], b < 15 ? lo[b + 1] : 512) << b;
  }
  EXPECT_DOUBLE_EQ(a.win[0], 0);
  EXPECT_DOUBLE_EQ(a.win[512], 1);  // periodic: the peak is at N/2
}

TEST(Analyser, FftMatchesTheDefinition) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<std::complex<double>> x(kWindow), X(kWindow);
  for (auto& v : x) v = {u(rng), u(rng)};
  X = x;
  fft(X.data());
  for (int k : {0, 1, 37, 511, 512, 1023}) {
    std::complex<double> want = 0;
    for (int t = 0; t < kWindow; ++t) want += x[t] * std::polar(1.0, -2 * M_PI * k * t / kWindow);
    EXPECT_NEAR(X[k].real(), want.real(), 1e-9) << k;
    EXPECT_NEAR(X[k].imag(), want.imag(), 1e-9) << k;
  }
}

TEST(Analyser, PercentileAndBytes) {
  EXPECT_EQ(percentile({}, 0.5), 0);
  const std::vector<double> v = {5, 1, 4, 2, 3};
  EXPECT_EQ(percentile(v, 0), 1);
  EXPECT_EQ(percentile(v, 0.5), 3);   // index trunc(2.5) = 2
  EXPECT_EQ(percentile(v, 0.99), 5);  // index 4
  EXPECT_EQ(percentile(v, 1), 5);     // clamped to the last

  const std::vector<double> vals = {1, 2, std::pow(10, -18.0 / 20), std::pow(10, -36.0 / 20), 0, 1e-3};
  EXPECT_EQ(toBytes(vals, 1), (std::vector<uint8_t>{255, 255, 128, 0, 0, 0}));  // 127.5 rounds up
  EXPECT_EQ(toBytes(vals, 0), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(toBytes(vals, -1), std::vector<uint8_t>(6, 0));
}

TEST(Analyser, PickOnsets) {
  struct Case {
    const char* name;
    std::vector<int> spikes;  // frames of unit spikes on a zero series of 200 frames
    int gap;
    std::vector<int> want;
  } cases[] = {
      {"apart", {20, 60, 100}, 10, {20, 60, 100}},
      {"nine frames apart give one", {50, 59}, 10, {50}},
      {"ten frames apart give two", {50, 60}, 10, {50, 60}},
      {"kicks need twenty", {50, 69, 89}, 20, {50, 89}},
  };
  for (const auto& c : cases) {
    std::vector<double> x(200, 0);
    for (int f : c.spikes) x[f] = 1;
    EXPECT_EQ(pickOnsets(x, c.gap), c.want) << c.name;
  }
  // Of equal neighbours the earliest wins; a spike below the neighbourhood mean does not count.
  std::vector<double> flat(200, 0);
  flat[40] = flat[41] = 1;
  EXPECT_EQ(pickOnsets(flat, 1), std::vector<int>{40});
  EXPECT_TRUE(pickOnsets(std::vector<double>(200, 0), 10).empty());
  EXPECT_TRUE(pickOnsets(std::vector<double>(200, 1), 10).empty());  // nothing stands out
}

TEST(Analyser, FramesToSecsAndSnap) {
  const std::vector<int> f = {0, 1, 50, 12345};
  EXPECT_EQ(framesToSecs(f), (std::vector<double>{0, 0.01, 0.5, 123.45}));
  const std::vector<double> hits = {1.0, 2.0};
  // Within 30.5 ms before and 150 ms after a hit a time moves onto it; two that land together are one.
  const std::vector<double> times = {0.5, 0.97, 1.1, 1.9695, 1.975, 2.16};
  EXPECT_EQ(snapTo(times, hits), (std::vector<double>{0.5, 1.0, 1.9695, 2.0, 2.16}));
  EXPECT_EQ(snapTo(std::vector<double>{0.98, 1.02, 1.1}, hits), (std::vector<double>{1.0}));
  EXPECT_TRUE(snapTo({}, hits).empty());
}

TEST(Analyser, TrackBeatsNeedsFramesAndHits) {
  std::vector<double> d(1000, 0);
  for (int i = 0; i < 1000; i += 50) d[i] = 1;
  const std::vector<int> hits = {0, 50, 100, 150};
  EXPECT_EQ(trackBeats(std::span(d).first(399), hits).second, 0);
  EXPECT_EQ(trackBeats(d, std::span(hits).first(3)).second, 0);
  EXPECT_EQ(trackBeats(std::vector<double>(1000, 2), hits).second, 0);  // no variation
  auto [beats, bpm] = trackBeats(d, hits);
  EXPECT_EQ(bpm, 120);
  // Beats follow the pulse but only around the hits (up to half a period past the last).
  EXPECT_EQ(beats, (std::vector<double>{0, 0.5, 1.0, 1.5}));
}

TEST(Analyser, Silence) {
  musicInfo m = analyse(lavfi("anullsrc=r=24000:cl=mono:d=5"));
  EXPECT_TRUE(m.silent);
  EXPECT_DOUBLE_EQ(m.dur, 5);
  const std::string lv = bytesOf(m.levels), sp = bytesOf(m.spec);
  EXPECT_EQ(lv, std::string(4 * 500, '\0'));
  EXPECT_EQ(sp, std::string(16 * 500, '\0'));
  EXPECT_TRUE(m.beats.empty() && m.kicks.empty() && m.hits.empty());
  EXPECT_EQ(m.bpm, 0);
}

TEST(Analyser, ClickTrackAt120) {
  musicInfo m = analyse(lavfi(clicks(8)));
  EXPECT_FALSE(m.silent);
  EXPECT_EQ(m.rate, 100);
  EXPECT_EQ(m.bands, 16);
  EXPECT_EQ(bytesOf(m.levels).size(), 4u * 800);
  EXPECT_EQ(bytesOf(m.spec).size(), 16u * 800);
  EXPECT_EQ(m.bpm, 120);
  ASSERT_GE(m.hits.size(), 15u);
  ASSERT_FALSE(m.hits.empty());
  EXPECT_GT(m.hits.front(), 0);  // the first frame never has flux
  for (size_t i = 1; i < m.hits.size(); ++i) EXPECT_NEAR(m.hits[i] - m.hits[i - 1], 0.5, 0.011) << i;
  ASSERT_GE(m.beats.size(), 14u);
  for (double b : m.beats) EXPECT_NE(std::find(m.hits.begin(), m.hits.end(), b), m.hits.end()) << b;
  EXPECT_GE(m.kicks.size(), 14u);
  for (double k : m.kicks) EXPECT_NE(std::find(m.hits.begin(), m.hits.end(), k), m.hits.end()) << k;
  // The loud frames reach the top of the level scale and the bass lane is the loud one.
  const std::string lv = bytesOf(m.levels);
  int topOverall = 0, topBass = 0;
  for (size_t j = 0; j < 800; ++j) {
    topOverall = std::max(topOverall, int(uint8_t(lv[4 * j])));
    topBass = std::max(topBass, int(uint8_t(lv[4 * j + 1])));
  }
  EXPECT_EQ(topOverall, 255);
  EXPECT_EQ(topBass, 255);
}

TEST(Analyser, ShortTrackHasOnsetsButNoBeats) {
  musicInfo m = analyse(lavfi(clicks(3)));
  EXPECT_FALSE(m.hits.empty());
  EXPECT_FALSE(m.kicks.empty());
  EXPECT_TRUE(m.beats.empty());
  EXPECT_EQ(m.bpm, 0);
}

TEST(Analyser, QuietLanesFallBackToTheOverallReference) {
  // A 3 kHz tone: nothing in the bass lane, whose reference is then 0.1 × the overall one.
  musicInfo m = analyse(lavfi("sine=f=3000:r=24000:d=2"));
  const std::string lv = bytesOf(m.levels);
  ASSERT_EQ(lv.size(), 4u * 200);
  EXPECT_EQ(uint8_t(lv[4 * 100]), 255);      // overall
  EXPECT_LT(uint8_t(lv[4 * 100 + 1]), 40);   // bass stays near the floor, not raised to the top
  EXPECT_EQ(uint8_t(lv[4 * 100 + 3]), 255);  // treble carries the tone
}

TEST(Analyser, ShortLastBlockMakesAFrame) {
  musicAnalyser a = newMusicAnalyser();
  std::vector<float> block(kHop, 0.5f);
  a.push(block);
  a.push(std::span<const float>(block).first(100));
  EXPECT_EQ(a.flux.size(), 2u);
  EXPECT_EQ(a.samplesIn, kHop + 100);
  EXPECT_EQ(a.flux[0], 0);
  EXPECT_GT(a.flux[1], 0);
}

TEST(Analyser, JsonMembersInOrder) {
  musicInfo m;
  m.path = "/m/a.wav";
  m.name = "a.wav";
  m.dur = 1.5;
  m.bpm = 120;
  auto text = core::json::dump(toJSON(m));
  EXPECT_EQ(*text, R"({"path":"/m/a.wav","name":"a.wav","dur":1.5,"rate":100,"levels":"","bands":16,"spec":"",)"
                   R"("bpm":120,"beats":[],"kicks":[],"hits":[]})");
  m.silent = true;
  m.ltc = ltcFound{1, 25, 25, false, "10:00:00:00", 900000};
  m.marks = {{1.25, "Drop"}};
  text = core::json::dump(toJSON(m));
  EXPECT_EQ(text->substr(text->find("\"hits\"")),
            R"("hits":[],"ltc":{"channel":1,"fps":25,"rate":25,"drop":false,"start":"10:00:00:00","frames":900000},)"
            R"("marks":[{"t":1.25,"name":"Drop"}],"silent":true})");
}

TEST(Analyser, PoolMakesExactlyTheSeriesOfPush) {
  // Noise over the clicks, over several batches; blocks of uneven sizes end the frames
  // at every offset, and the last one is short.
  std::vector<float> s =
      lavfi("aevalsrc=exprs='0.3*(random(0)-0.5)+exp(-40*mod(t\\,0.5))*0.8*sin(2*PI*80*t)':s=24000:d=25");
  ASSERT_GT(s.size(), 24000u * 24);
  const size_t sizes[] = {kHop, 100, kHop, kHop, 1, kHop - 1};
  std::vector<std::span<const float>> blocks;
  for (size_t i = 0, k = 0; i < s.size(); i += blocks.back().size(), ++k)
    blocks.push_back(std::span<const float>(s).subspan(i, std::min(sizes[k % 6], s.size() - i)));
  musicAnalyser want = newMusicAnalyser();
  for (auto b : blocks) want.push(b);
  for (int workers : {1, 3}) {
    musicAnalyser got = newMusicAnalyser();
    {
      analyserPool pool(got, workers);
      for (auto b : blocks) pool.push(b);
      pool.finish();
    }
    EXPECT_EQ(got.samplesIn, want.samplesIn);
    EXPECT_EQ(got.flux, want.flux) << workers;
    EXPECT_EQ(got.bassFlux, want.bassFlux) << workers;
    EXPECT_EQ(got.lv, want.lv) << workers;
    EXPECT_EQ(got.spec, want.spec) << workers;
  }
}
