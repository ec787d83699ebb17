/*
 * Runs the music analysis through real ffmpeg decodes of WAV files made on the spot, with kicks at
 * a known period and timecode written by libltc. lavfi and ltcTrack produce 16-bit samples,
 * wavFile wraps them, and MusicTest::write puts them in a temporary folder for musicRead. The
 * results are held against the known click times, an analysis of the music alone and a separate
 * decode with the same settings. ffmpeg has to be runnable by that name.
 */
#include "design/music.h"

#include <gtest/gtest.h>
#include <ltc.h>

#include <cmath>
#include <cstring>

#include "core/base64.h"
#include "core/fs.h"
#include "design/analyser.h"
#include "media/test_util.h"

using namespace design;

namespace {

// 16-bit PCM samples of an ffmpeg lavfi source, mono at 48 kHz.
std::vector<int16_t> lavfi(const std::string& source) {
  std::string out = media::testing::runOut({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-f", "lavfi",
                                            "-i", source, "-f", "s16le", "-ac", "1", "-ar", "48000", "-"});
  std::vector<int16_t> s(out.size() / 2);
  std::memcpy(s.data(), out.data(), s.size() * 2);
  return s;
}

// A kick every period seconds: the analyser test's decaying 80 Hz tone with a 4 ms noise burst.
std::string kicks(double period, double secs) {
  // Nine fixed decimals keep the period close to 60 / bpm: for 90 BPM it is 0.666666667, which
  // drifts by well under a microsecond in 30 s. The commas inside the expression are escaped
  // because a bare one would end the filter.
  const std::string p = fmt::format("{:.9f}", period);
  return "aevalsrc=exprs='exp(-40*mod(t\\," + p + "))*(0.8*sin(2*PI*80*t)+0.4*lt(mod(t\\," + p +
         ")\\,0.004)*(2*random(0)-1))':s=48000:d=" + fmt::format("{}", secs);
}

// LTC written by libltc from a start time at fps for n samples at 48 kHz.
std::vector<int16_t> ltcTrack(SMPTETimecode start, double fps, size_t n) {
  LTCEncoder* e = ltc_encoder_create(48000, fps, fps == 25 ? LTC_TV_625_50 : LTC_TV_525_60, LTC_BGF_DONT_TOUCH);
  ltc_encoder_set_timecode(e, &start);
  std::vector<int16_t> out;
  std::vector<ltcsnd_sample_t> buf(ltc_encoder_get_buffersize(e));
  while (out.size() < n) {
    ltc_encoder_encode_frame(e);
    int len = ltc_encoder_copy_buffer(e, buf.data());
    // libltc gives unsigned 8-bit samples around 128; times 200 the range is -25600 to 25400,
    // which fits 16 bits.
    for (int i = 0; i < len; ++i) out.push_back(int16_t((int(buf[i]) - 128) * 200));
    ltc_encoder_inc_timecode(e);
  }
  ltc_encoder_free(e);
  out.resize(n);
  return out;
}

// A 16-bit PCM WAV at 48 kHz of interleaved samples.
std::string wavFile(const std::vector<int16_t>& samples, int channels) {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
    return s;
  };
  const uint32_t data = uint32_t(samples.size() * 2);
  // 36 is what follows the RIFF size apart from the samples: 4 for WAVE, 24 for the format chunk
  // and 8 for the data header.
  std::string w = "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(48000, 4) +
                  le(48000 * 2 * channels, 4) + le(2 * channels, 2) + le(16, 2) + "data" + le(data, 4);
  w.append(reinterpret_cast<const char*>(samples.data()), data);
  return w;
}

struct MusicTest : ::testing::Test {
  media::testing::TempDir dir;
  app::app a{"ffmpeg", "ffmpeg", "t"};
  // lib keeps a reference to a, so a must be declared before it. Each test gets a new fixture and
  // so starts with an empty cache.
  musicLibrary lib{a};

  std::string write(const std::string& name, const std::string& bytes) {
    std::string p = dir / name;
    EXPECT_TRUE(core::fs::atomicWrite(p, bytes));
    return p;
  }
};

TEST_F(MusicTest, BeatsFollowTheClicks) {
  for (double bpm : {90.0, 100.0, 128.0, 150.0}) {
    const double period = 60 / bpm;
    auto info = lib.musicRead(write(fmt::format("{}.wav", bpm), wavFile(lavfi(kicks(period, 30)), 1)));
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_NEAR(info->bpm, bpm, 0.2);
    ASSERT_FALSE(info->beats.empty()) << bpm;
    for (double b : info->beats) {
      // k is the nearest click. At 100 BPM the period is 0.6 s, so a beat at 1.21 belongs to click
      // 2 at 1.2 and just passes; 10 ms is one analysis frame.
      double k = std::round(b / period);
      EXPECT_LE(std::abs(b - k * period), 0.010 + 1e-6) << bpm << " BPM beat at " << b;
    }
    int missed = 0;
    // The other direction: every click needs a beat, one excepted. Stopping just short of 30 keeps
    // rounding in the sum from adding a click at the very end.
    for (double c = 0; c < 30 - 1e-9; c += period) {
      bool hit = false;
      for (double b : info->beats) hit |= std::abs(b - c) <= 0.010 + 1e-6;
      missed += !hit;
    }
    EXPECT_LE(missed, 1) << bpm;
  }
}

TEST_F(MusicTest, TimecodeChannelIsReadAndLeftOutOfTheAnalysis) {
  struct {
    SMPTETimecode start;
    double fps;
    const char* want;
  } cases[] = {
      {{"+0000", 0, 0, 0, 10, 0, 0, 0},
       25,
       R"({"channel":1,"fps":25,"rate":25,"drop":false,"start":"10:00:00:00","frames":900000})"},
      {{"+0000", 0, 0, 0, 0, 1, 0, 2},
       29.97,
       R"({"channel":1,"fps":30,"rate":29.97002997002997,"drop":true,"start":"00:01:00;02","frames":1800})"},
  };
  const size_t n = 48000 * 8;
  const std::vector<int16_t> left = lavfi(kicks(0.5, 8));
  ASSERT_EQ(left.size(), n);
  auto alone = lib.musicRead(write("left.wav", wavFile(left, 1)));
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_FALSE(alone->ltc);
  for (const auto& c : cases) {
    const std::vector<int16_t> ltc = ltcTrack(c.start, c.fps, n);
    std::vector<int16_t> stereo(2 * n);
    // Music left, timecode right: the search reports channel 1 and the analysis takes channel 1 -
    // 1 = 0, the left.
    for (size_t i = 0; i < n; ++i) stereo[2 * i] = left[i], stereo[2 * i + 1] = ltc[i];
    auto info = lib.musicRead(write(fmt::format("tc{}.wav", c.fps), wavFile(stereo, 2)));
    ASSERT_TRUE(info) << info.error().message;
    ASSERT_TRUE(info->ltc) << c.want;
    EXPECT_EQ(*core::json::dump(toJSON(*info->ltc)), c.want);
    const std::string got = *core::base64Decode(info->levels), want = *core::base64Decode(alone->levels);
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::abs(int(uint8_t(got[i])) - int(uint8_t(want[i]))));
    EXPECT_LE(worst, 1) << c.want;
  }
}

// The analysis from the shared decode is exactly that of the track decoded on its own for
// the analysis: mixed down without timecode, the other channel alone with it.
TEST_F(MusicTest, AnalysisIsThatOfItsOwnDecode) {
  const size_t n = 48000 * 25;  // over the 20 s of the timecode search
  const std::vector<int16_t> music = lavfi(kicks(0.5, 25)), ltc = ltcTrack({"+0000", 0, 0, 0, 10, 0, 0, 0}, 25, n);
  ASSERT_EQ(music.size(), n);
  struct {
    const char* name;
    const std::vector<int16_t>& right;
    const char* filter;  // the plain decode's
  } cases[] = {{"plain.wav", music, ""}, {"timecode.wav", ltc, "pan=mono|c0=c0"}};
  for (const auto& c : cases) {
    std::vector<int16_t> stereo(2 * n);
    // The right channel is halved, so mixing the two down doesn't just give the left channel back
    // when both carry the music.
    for (size_t i = 0; i < n; ++i) stereo[2 * i] = music[i], stereo[2 * i + 1] = int16_t(c.right[i] / 2);
    const std::string path = write(c.name, wavFile(stereo, 2));
    auto info = lib.musicRead(path);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(bool(info->ltc), *c.filter != 0) << c.name;

    // Has to match the options decodeTrack gives ffmpeg (length, channels, rate and format), or
    // the two analyses could differ.
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-t", "3600", "-i", path, "-vn"};
    if (*c.filter) argv.insert(argv.end(), {"-af", c.filter});
    argv.insert(argv.end(), {"-ac", "1", "-ar", "24000", "-f", "f32le", "-"});
    const std::string pcm = media::testing::runOut(argv);
    musicAnalyser an = newMusicAnalyser();
    // Blocks of kHop samples with a shorter last one, as readBlocks cuts them.
    for (size_t i = 0; i < pcm.size(); i += kHop * sizeof(float)) {
      std::vector<float> block(std::min(pcm.size() - i, kHop * sizeof(float)) / sizeof(float));
      std::memcpy(block.data(), pcm.data() + i, block.size() * sizeof(float));
      an.push(block);
    }
    musicInfo want = an.result();
    // These fields come from musicRead and not from the analyser, so they are copied to leave only
    // the analysis to compare.
    want.path = info->path, want.name = info->name, want.ltc = info->ltc, want.marks = info->marks;
    EXPECT_EQ(*core::json::dump(toJSON(*info)), *core::json::dump(toJSON(want))) << c.name;
  }
}

TEST(Music, CandidateNames) {
  EXPECT_EQ(candidateName("Song.wav", 1), "Song.wav");
  EXPECT_EQ(candidateName("Song.wav", 2), "Song (2).wav");
  EXPECT_EQ(candidateName("Track", 3), "Track (3)");
  EXPECT_EQ(candidateName("a.b.mp3", 2), "a.b (2).mp3");
  // The last dot counts even at the start of a name, so the stem is empty and the number comes
  // first.
  EXPECT_EQ(candidateName(".hidden", 2), " (2).hidden");
}

}  // namespace
