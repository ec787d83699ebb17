/*
 * Turns a start timecode and a video rate into an LTC audio signal, and into the matching start
 * string for a container. WriteLTC converts the start label to a running frame number, turns each
 * number back into a label, lets ltcBits encode it and draws the bits as level flips, which are
 * then softened and written as 16-bit samples. tmcdTimecode uses the same parser, rate choice and
 * frame clamp, so both outputs start together.
 */
#include "media/ltc.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/text.h"

namespace media {

namespace {

constexpr int kSampleRate = 48000;
// Ten minutes hold 10 * 1800 labels less 2 in nine of the minutes: 18000 - 18.
constexpr int kFramesPer10Min = 17982;  // drop-frame counting at 29.97

// Splits at runs of ":", ";" and "."; empty pieces are dropped.
std::vector<std::string_view> splitTimecode(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find_first_of(":;.", i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

bool parseDigits(std::string_view s, int& out) {
  // The digit check comes first because from_chars would accept a minus sign; a number too large
  // for int fails through r.ec.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Puts the low `width` bits of v at bits[at...], least significant bit first.
void putField(std::array<uint8_t, 80>& bits, int at, int width, int v) {
  // Digit 3 in a field of four becomes 1, 1, 0, 0.
  for (int i = 0; i < width; ++i) bits[at + i] = (v >> i) & 1;
}

std::string fileError(const char* op, const std::string& path) {
  return fmt::format("{} {}: {}", op, path, std::strerror(errno));
}

}  // namespace

ltcRate ltcRateFor(double fps) {
  if (fps > 31) fps /= 2;
  // The tolerance separates 29.97 from a true 30, which is 0.03 away and counts without dropping.
  if (std::abs(fps - 29.97) < 0.02) return {30, 30000.0 / 1001, true};
  if (std::abs(fps - 23.976) < 0.02) return {24, 24000.0 / 1001, false};
  // Written as a negation so that NaN, which fails every comparison, also gets the default of 25.
  if (!(fps >= 1)) return {25, 25, false};
  int n = static_cast<int>(std::round(fps));
  return {n, static_cast<double>(n), false};
}

core::Result<timecode> parseTimecode(std::string_view text) {
  std::string_view t = core::jsTrim(text);
  if (t.empty()) return timecode{};
  auto parts = splitTimecode(t);
  int v[4];
  bool ok = parts.size() == 4;
  for (size_t i = 0; ok && i < 4; ++i) ok = parseDigits(parts[i], v[i]);
  if (!ok) return core::failf("timecode {} should look like 10:00:00:00", core::goQuote(t));
  // The frames number is not checked, as the rate is unknown here; callers clamp it.
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return core::failf("timecode {} is out of range", core::goQuote(t));
  return timecode{v[0], v[1], v[2], v[3]};
}

// Stores each number as separate decimal digits, units before tens. Bits not set here stay 0.
std::array<uint8_t, 80> ltcBits(const ltcRate& rate, int hours, int minutes, int seconds, int frames) {
  std::array<uint8_t, 80> b{};
  putField(b, 0, 4, frames % 10);
  putField(b, 8, 2, frames / 10);
  b[10] = rate.Drop ? 1 : 0;
  putField(b, 16, 4, seconds % 10);
  putField(b, 24, 3, seconds / 10);
  putField(b, 32, 4, minutes % 10);
  putField(b, 40, 3, minutes / 10);
  putField(b, 48, 4, hours % 10);
  putField(b, 56, 2, hours / 10);
  static constexpr char kSync[] = "0011111111111101";
  for (int i = 0; i < 16; ++i) b[64 + i] = kSync[i] == '1';
  int ones = 0;
  for (uint8_t bit : b) ones += bit;
  // Makes the count of ones even. Together with the 80 flips at bit starts this gives an even
  // number of flips per frame, so each frame begins at the same level.
  if (ones % 2) b[rate.Nominal == 25 ? 59 : 27] = 1;
  return b;
}

core::Result<> WriteLTC(const std::string& path, std::string_view start, double fps, double secs) {
  auto tc = parseTimecode(start);
  if (!tc) return std::unexpected(tc.error());
  const ltcRate rate = ltcRateFor(fps);
  const int64_t n = rate.Nominal;
  const int64_t m = 60 * int64_t(tc->hours) + tc->minutes;
  int64_t first = n * (60 * m + tc->seconds) + std::min<int64_t>(tc->frames, n - 1);
  // Two labels are missing from each minute except every tenth. 00:01:00:00 becomes 1800 - 2 =
  // 1798, which is the label 00:00:59:28.
  if (rate.Drop) first -= 2 * (m - m / 10);

  const int64_t frameCount = static_cast<int64_t>(std::ceil(std::max(0.0, secs * rate.Rate)));
  // Samples per half-bit, with 160 half-bits to a frame: 12 at 25 fps, about 10.01 at 29.97.
  const double half = kSampleRate / (160 * rate.Rate);
  const size_t total = static_cast<size_t>(std::ceil(double(frameCount + 1) * 160 * half));

  // Biphase mark: every bit starts with a flip; a 1 flips again at its middle.
  std::vector<float> level(total, 0.0f);
  float cur = -1;
  size_t pos = 0;
  int64_t j = 1;
  auto fillHalf = [&] {
    // Each edge is rounded from the total count of half-bits, so fractions of a sample do not add
    // up over time.
    size_t end = std::min(total, static_cast<size_t>(std::round(double(j++) * half)));
    if (end > pos) std::fill(level.begin() + pos, level.begin() + end, cur);
    pos = std::max(pos, end);
  };
  for (int64_t k = 0; k <= frameCount; ++k) {
    int64_t t = first + k;
    if (rate.Drop) {
      int64_t d = t / kFramesPer10Min, r = t % kFramesPer10Min;
      t += 18 * d;
      // Puts the skipped labels back. Frame 1799 stays 00:00:59:29, while 1800 gains 2 and becomes
      // 00:01:00:02.
      if (r >= 2) t += 2 * ((r - 2) / 1798);
    }
    auto bits = ltcBits(rate, int((t / (3600 * n)) % 24), int((t / (60 * n)) % 60), int((t / n) % 60), int(t % n));
    for (uint8_t bit : bits) {
      cur = -cur;
      fillHalf();
      if (bit) cur = -cur;
      fillHalf();
    }
  }

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return core::fail(fileError("open", path));
  const float amp = static_cast<float>(32767 * std::pow(10.0, -0.5));  // -10 dBFS peak
  std::vector<unsigned char> buf(64 << 10);
  size_t used = 0;
  bool ok = true;
  for (size_t i = 0; i < total && ok; ++i) {
    // The weights 1/4, 1/2, 1/4 halve the samples on either side of a flip; the first and last
    // sample stand in for their missing neighbour.
    float prev = level[i ? i - 1 : 0], next = level[i + 1 < total ? i + 1 : i];
    float v = (0.25f * prev + 0.5f * level[i] + 0.25f * next) * amp;
    auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
    buf[used++] = s & 0xff;
    buf[used++] = s >> 8;
    if (used == buf.size()) {
      ok = std::fwrite(buf.data(), 1, used, f) == used;
      used = 0;
    }
  }
  if (ok && used) ok = std::fwrite(buf.data(), 1, used, f) == used;
  if (!ok) {
    // The message is built before fclose, which could change errno.
    std::string err = fileError("write", path);
    std::fclose(f);
    return core::fail(err);
  }
  // Buffered data may be written out only now, so a failing close counts as an error.
  if (std::fclose(f) != 0) return core::fail(fileError("close", path));
  return {};
}

std::string tmcdTimecode(std::string_view start, double fps) {
  auto tc = parseTimecode(start);
  if (!tc) return "";
  // The frames number is clamped as the signal's start is, so that track and LTC
  // start on the same frame; the container counts the video's own frames.
  const int frames = std::min(tc->frames, ltcRateFor(fps).Nominal - 1) * (fps > 31 ? 2 : 1);
  // At 50 fps a start of 10:00:00:30 is clamped to 24 and doubled, giving 10:00:00:48.
  return fmt::format("{:02d}:{:02d}:{:02d}{}{:02d}", tc->hours, tc->minutes, tc->seconds,
                     ltcRateFor(fps).Drop ? ";" : ":", frames);
}

}  // namespace media
