/*
 * Builds one "made with" text and applies it in two ways. For video it becomes ffmpeg arguments
 * placed after the stream options of a remux; for PNG it is spliced into finished bytes as text
 * chunks, without decoding a pixel. Both ways read the version from the app settings.
 */
#include "media/madewith.h"

#include <zlib.h>

#include "app/settings.h"
#include "media/ffmpeg.h"
#include "media/ltc.h"
#include "media/rate.h"

namespace media {

namespace {

void putBE32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

uint32_t getBE32(std::string_view s, size_t at) {
  uint32_t v = 0;
  // The cast keeps bytes of 0x80 and up from being sign-extended into the higher bits. The caller
  // must make sure that at + 4 is within s.
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

std::string madeWithComment() {
  return fmt::format("Made with Lumastrider {} ({})", app::settings().version, app::settings().makerURL);
}

std::vector<std::string> madeWithArgs() {
  return {"-metadata", "comment=" + madeWithComment(), "-metadata", "creation_time=now", "-movflags", "+faststart"};
}

core::Result<> copyAsMP4(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src, const std::string& mov,
                         const std::string& mp4, const screens::Options& opt) {
  const double r = encodeRate(src, opt);
  // The "?" in "0:a?" makes the sound optional, so a silent MOV doesn't fail the mapping.
  std::vector<std::string> a{"-hide_banner",   "-nostdin", "-y",    "-progress", "pipe:1", "-nostats", "-i",
                             ffmpegInput(mov), "-map",     "0:v:0", "-map",      "0:a?",   "-c:v",     "copy"};
  if (opt.TC) {
    a.insert(a.end(), {"-c:a", "aac", "-b:a", "320k", "-ar", "48000", "-ac", "2"});
    if (std::string tc = tmcdTimecode(opt.TCStart, r); !tc.empty()) a.insert(a.end(), {"-timecode", tc});
  } else {
    a.insert(a.end(), {"-c:a", "copy"});
  }
  auto mark = madeWithArgs();
  a.insert(a.end(), mark.begin(), mark.end());
  a.insert(a.end(), {"-brand", "mp42", ffmpegOutput(mp4)});
  return runFFmpegFeed(
      stop, ffmpeg, a, [](double) {}, nullptr, 0);
}

std::string pngText(std::string_view png, const std::vector<std::string>& pairs) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (png.size() <= 32 || png.substr(0, 8) != kSignature || png.substr(12, 4) != "IHDR") return std::string(png);
  // 20 is the 8-byte signature plus the chunk's length, type and CRC fields; the usual 13-byte
  // IHDR ends at 33. The sum is 64-bit so that a huge length can't wrap past the size check.
  const uint64_t ihdrEnd = uint64_t(getBE32(png, 8)) + 20;
  if (png.size() < ihdrEnd) return std::string(png);
  std::string out(png.substr(0, ihdrEnd));
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    std::string chunk = "tEXt" + pairs[i];
    chunk += '\0';
    chunk += pairs[i + 1];
    // The length counts the data without the 4-byte type, while the CRC covers both: "Title" with
    // "x" gives 5 + 1 + 1 = 7.
    putBE32(out, static_cast<uint32_t>(chunk.size() - 4));
    out += chunk;
    putBE32(out, static_cast<uint32_t>(
                     ::crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
  }
  out.append(png.substr(ihdrEnd));
  return out;
}

std::string tagPNG(std::string_view png) {
  return pngText(png, {"Software", "Lumastrider " + app::settings().version, "Comment", madeWithComment()});
}

}  // namespace media
