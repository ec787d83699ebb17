/*
 * Checks the LTC code from single functions up to whole files. The signal tests write PCM to a
 * temporary directory, read it back as samples and decode it into labels, so the encoder is judged
 * by what a decoder recovers. Lengths, sample levels and bit positions are also compared with
 * numbers worked out by hand.
 */
#include "media/ltc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "core/fs.h"
#include "media/test_util.h"

using namespace media;
using media::testing::decodeLTC;
using media::testing::fmtTimecode;

namespace {

// Joins byte pairs low byte first, the order WriteLTC writes. The uint8_t casts stop a byte of
// 0x80 or more from being sign-extended into the upper half.
std::vector<int16_t> readPCM(const std::string& path) {
  auto data = core::fs::readFile(path);
  std::vector<int16_t> s(data->size() / 2);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(uint8_t((*data)[2 * i]) | uint8_t((*data)[2 * i + 1]) << 8);
  return s;
}

// Writes a signal and returns at most its first count labels. The half-bit length handed to the
// decoder uses the signal's rate, not the video's: 59.94 is decoded as 29.97.
std::vector<std::string> labels(const std::string& start, double fps, double secs, size_t count) {
  media::testing::TempDir dir;
  std::string path = dir / "ltc.pcm";
  EXPECT_TRUE(WriteLTC(path, start, fps, secs));
  auto tcs = decodeLTC(readPCM(path), 48000 / (160 * ltcRateFor(fps).Rate));
  std::vector<std::string> out;
  for (size_t i = 0; i < tcs.size() && i < count; ++i) out.push_back(fmtTimecode(tcs[i]));
  return out;
}

}  // namespace

TEST(LTC, RateFor) {
  struct Case {
    double fps;
    int nominal;
    double rate;
    bool drop;
  } cases[] = {
      {25, 25, 25, false},
      {50, 25, 25, false},
      {29.97, 30, 30000.0 / 1001, true},
      {59.94, 30, 30000.0 / 1001, true},
      {23.976, 24, 24000.0 / 1001, false},
      {23.98, 24, 24000.0 / 1001, false},
      {30, 30, 30, false},
      {60, 30, 30, false},
      {24, 24, 24, false},
      {12.5, 13, 13, false},
      {0, 25, 25, false},
      {NAN, 25, 25, false},
  };
  // Rates are compared exactly, which works because the expected fractions are the same
  // expressions the code evaluates. 12.5 expects 13, since round takes halves away from zero.
  for (const auto& c : cases) {
    ltcRate r = ltcRateFor(c.fps);
    EXPECT_EQ(r.Nominal, c.nominal) << c.fps;
    EXPECT_EQ(r.Rate, c.rate) << c.fps;
    EXPECT_EQ(r.Drop, c.drop) << c.fps;
  }
}

TEST(LTC, ParseTimecode) {
  struct Case {
    const char* text;
    const char* want;  // "h:m:s:f" or the error message
  } cases[] = {
      {"", "0:0:0:0"},
      {"  01:02:03:04 ", "1:2:3:4"},
      {"10.00.00.00", "10:0:0:0"},
      {"10;00;00;00", "10:0:0:0"},
      {"10::00:00:00", "10:0:0:0"},
      {"10:00:00:99", "10:0:0:99"},
      {"10:00:00", "timecode \"10:00:00\" should look like 10:00:00:00"},
      {"10:00:00:xx", "timecode \"10:00:00:xx\" should look like 10:00:00:00"},
      {"10:00:00:-1", "timecode \"10:00:00:-1\" should look like 10:00:00:00"},
      {"1\t0:00:00:00", "timecode \"1\\t0:00:00:00\" should look like 10:00:00:00"},
      {"24:00:00:00", "timecode \"24:00:00:00\" is out of range"},
      {"10:60:00:00", "timecode \"10:60:00:00\" is out of range"},
      {"10:00:60:00", "timecode \"10:00:60:00\" is out of range"},
  };
  // One string stands for either outcome. Frames 99 pass because the parser does not know the
  // rate, and a tab inside the text is not trimmed but appears escaped in the message.
  for (const auto& c : cases) {
    auto r = parseTimecode(c.text);
    std::string got = r ? fmt::format("{}:{}:{}:{}", r->hours, r->minutes, r->seconds, r->frames) : r.error().message;
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(LTC, BitsFieldsParityAndSync) {
  auto ones = [](const std::array<uint8_t, 80>& b) { return std::count(b.begin(), b.end(), 1); };
  auto b = ltcBits(ltcRateFor(25), 10, 0, 0, 0);
  EXPECT_EQ(b[56], 1);  // tens of hours
  EXPECT_EQ(b[48] + b[49] + b[50] + b[51], 0);
  EXPECT_EQ(b[10], 0);
  EXPECT_EQ(ones(b) % 2, 0);
  EXPECT_EQ(b[59], 0);  // the sync word's 13 ones and the hours' one are even
  // Frame 1 adds a fifteenth one, so the parity bit has to be set; at nominal 25 that is bit 59.
  EXPECT_EQ(ltcBits(ltcRateFor(25), 10, 0, 0, 1)[59], 1);
  EXPECT_EQ(b[27], 0);
  std::string sync;
  for (int i = 64; i < 80; ++i) sync += char('0' + b[i]);
  EXPECT_EQ(sync, "0011111111111101");

  // The drop flag, frames 2 and minutes 1 add three ones to the sync word's 13. The sum of 16 is
  // already even, so no parity bit is needed.
  auto d = ltcBits(ltcRateFor(29.97), 0, 1, 0, 2);
  EXPECT_EQ(d[10], 1);
  EXPECT_EQ(d[1], 1);   // frames 2
  EXPECT_EQ(d[32], 1);  // minutes 1
  EXPECT_EQ(ones(d) % 2, 0);
  EXPECT_EQ(d[59], 0);

  // The digits of 23:59:59:23 hold 14 ones, 27 with the sync word, so parity must be set. Bit 59
  // staying 0 shows that it went to bit 27 at this rate.
  auto f = ltcBits(ltcRateFor(23.976), 23, 59, 59, 23);
  EXPECT_EQ(ones(f) % 2, 0);
  EXPECT_EQ(f[59], 0);
  std::string frames;
  // Four units bits, then the two tens bits, lowest first; the bits between them are not part of
  // the number.
  for (int i : {0, 1, 2, 3, 8, 9}) frames += char('0' + f[i]);
  EXPECT_EQ(frames, "110001");  // 23: units 3, tens 2
}

TEST(LTC, WriteLengthLevelsAndLabels) {
  media::testing::TempDir dir;
  std::string path = dir / "ltc.pcm";
  // Two seconds are 50 frames, and one more is written beyond the requested length.
  ASSERT_TRUE(WriteLTC(path, "10:00:00:00", 25, 2));
  auto s = readPCM(path);
  EXPECT_EQ(s.size(), 97920u);  // 51 frames × 160 half-bits × 12 samples
  std::set<int> levels(s.begin(), s.end());
  // The full level is 32767 * 10^-0.5 = 10361.8 and the softened one beside a flip is half of it.
  // Truncation towards zero keeps both signs symmetric.
  EXPECT_EQ(levels, (std::set<int>{-10361, -5180, 5180, 10361}));
  EXPECT_EQ(s[0], 10361);  // the first bit flips the level from -1 up
  // 12 is the number of samples per half-bit at 25 fps.
  auto tcs = decodeLTC(s, 12);
  ASSERT_EQ(tcs.size(), 51u);
  EXPECT_EQ(fmtTimecode(tcs.front()), "10:00:00:00");
  EXPECT_EQ(fmtTimecode(tcs[25]), "10:00:01:00");
  EXPECT_EQ(fmtTimecode(tcs.back()), "10:00:02:00");

  // A frames number beyond the rate starts at the last frame of that second.
  EXPECT_EQ(labels("10:00:00:30", 25, 1, 2), (std::vector<std::string>{"10:00:00:24", "10:00:01:00"}));
}

TEST(LTC, DropFrameLabels) {
  // Labels 00 and 01 are skipped on entering minute 1.
  EXPECT_EQ(labels("00:00:59;28", 29.97, 1, 3),
            (std::vector<std::string>{"00:00:59:28", "00:00:59:29", "00:01:00:02"}));
  // Minute 10 keeps all its labels, and 59.94 is halved to the same drop-frame rate.
  EXPECT_EQ(labels("00:09:59;28", 59.94, 1, 3),
            (std::vector<std::string>{"00:09:59:28", "00:09:59:29", "00:10:00:00"}));
  // A label that drop frame skips starts two labels earlier.
  EXPECT_EQ(labels("00:01:00:00", 29.97, 1, 1), (std::vector<std::string>{"00:00:59:28"}));
  // 29.97 half-bits are 10.01 samples: the 31 frames of 1 s fill ⌈31 × 1601.6⌉ samples.
  media::testing::TempDir dir;
  ASSERT_TRUE(WriteLTC(dir / "d.pcm", "", 29.97, 1));
  // Two bytes per sample. An empty start counts as 00:00:00:00.
  EXPECT_EQ(std::filesystem::file_size(dir / "d.pcm"), 2u * 49650);
}

TEST(LTC, WriteErrors) {
  media::testing::TempDir dir;
  auto r = WriteLTC(dir / "x.pcm", "10:00", 25, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "timecode \"10:00\" should look like 10:00:00:00");
  // The start is parsed before the file is opened, so a bad timecode leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pcm"));
  r = WriteLTC(dir / "missing/x.pcm", "", 25, 1);
  ASSERT_FALSE(r);
  // Only the operation is checked, as the rest of the message depends on the path and the system's
  // error text.
  EXPECT_NE(r.error().message.find("open "), std::string::npos);
}

TEST(LTC, ContainerTimecode) {
  struct Case {
    const char* start;
    double fps;
    const char* want;
  } cases[] = {
      {"10:00:00:12", 50, "10:00:00:24"},    {"01:00:00:00", 59.94, "01:00:00;00"},
      {"10:00:00:40", 25, "10:00:00:24"},    {"10:00:00:30", 50, "10:00:00:48"},
      {"10:00:00:30", 29.97, "10:00:00;29"}, {"", 29.97, "00:00:00;00"},
      {"1:2:3:4", 23.976, "01:02:03:04"},    {"nonsense", 25, ""},
  };
  // The cases cover doubling above 31 fps (12 becomes 24), clamping before doubling (30 becomes
  // 24, then 48), the semicolon for drop-frame rates and the empty result for text that does not
  // parse.
  for (const auto& c : cases) EXPECT_EQ(tmcdTimecode(c.start, c.fps), c.want) << c.start << " " << c.fps;
}
