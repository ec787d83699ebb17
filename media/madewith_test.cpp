/*
 * Checks the chunk bytes added to PNG images and the ffmpeg command line of the MP4 copy. The PNG
 * tests compute sizes, offsets and CRCs on their own and then decode the result. The argument test
 * runs a shell script in place of ffmpeg and reads back what it was given, while the silent MOV
 * test needs a real ffmpeg with libx264.
 */
#include "media/madewith.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>

#include "media/png.h"
#include "media/test_util.h"

using namespace media;
namespace mt = media::testing;

namespace {

uint32_t be32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

// A fake ffmpeg that writes its arguments, one a line, to args.txt beside it.
std::string recordingFFmpeg(const mt::TempDir& dir) {
  std::string path = dir / "ffmpeg";
  // The script finds its own directory through $0, so each TempDir gets its own args.txt. A later
  // run overwrites the file, which lets one test call copyAsMP4 several times.
  std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

std::vector<std::string> lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(PNGText, ChunksAfterIHDR) {
  std::vector<uint8_t> px(4 * 4 * 3, 200);
  std::string png = *encodePNG(px.data(), 4, 3);
  std::string tagged = tagPNG(png);
  const std::string software = "Lumastrider 1.29.0", comment = madeWithComment();
  // Each chunk adds 12 bytes for length, type and CRC. The 9 and 8 are "Software" and "Comment",
  // each with its null separator.
  ASSERT_EQ(tagged.size(), png.size() + 2 * 12 + 9 + software.size() + 8 + comment.size());
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 length, 4 type, 13 data and 4
  // CRC.
  EXPECT_EQ(tagged.substr(0, 33), png.substr(0, 33));
  EXPECT_EQ(tagged.substr(tagged.size() - (png.size() - 33)), png.substr(33));  // image data follows the chunks
  size_t at = 33;
  for (auto [key, text] : {std::pair{std::string("Software"), software}, std::pair{std::string("Comment"), comment}}) {
    // The null is added as a char, since as a string literal it would add nothing.
    const std::string data = key + '\0' + text;
    EXPECT_EQ(be32(tagged, at), data.size());
    EXPECT_EQ(tagged.substr(at + 4, 4), "tEXt");
    EXPECT_EQ(tagged.substr(at + 8, data.size()), data);
    const std::string typed = "tEXt" + data;
    EXPECT_EQ(be32(tagged, at + 8 + data.size()),
              ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
    // Steps over this chunk's data and its 12 framing bytes to the next length field.
    at += 12 + data.size();
  }
  auto img = decodePNG(tagged);  // a strict decoder still reads it
  ASSERT_TRUE(img) << img.error().message;
  EXPECT_EQ(img->Pix, std::vector<uint8_t>(4 * 4 * 3, 200));

  // A last keyword without a text is ignored.
  EXPECT_EQ(pngText(png, {"Title", "x", "Lonely"}).size(), png.size() + 12 + 7);
}

TEST(PNGText, NotAPNGPassesThrough) {
  std::vector<uint8_t> px(4, 0);
  std::string png = *encodePNG(px.data(), 1, 1);
  std::string wrongChunk = png;
  // Bytes 12 to 15 hold the first chunk's type, so the signature is still right and only the IHDR
  // check can refuse this one.
  wrongChunk.replace(12, 4, "IDAT");
  std::string longIHDR = png;
  longIHDR[8] = '\x7f';  // an IHDR length past the end of the data
  // The 32-byte piece is one byte short of a whole IHDR chunk, the largest size that the length
  // check turns away.
  for (const std::string& in : {png.substr(0, 32), wrongChunk, longIHDR,
                                std::string("GIF89a, not a PNG at all......."
                                            "...........")})
    EXPECT_EQ(pngText(in, {"Software", "x"}), in);
}

TEST(CopyAsMP4, Arguments) {
  mt::TempDir dir;
  std::string ff = recordingFFmpeg(dir);
  screens::Options o;
  VideoInfo src{.FPS = 50};
  // The script exits with status 0 and writes no MP4, so success here rests on the exit status and
  // not on an output file.
  ASSERT_TRUE(copyAsMP4({}, ff, src, "/out/a.mov", "/out/a.mp4", o));
  const std::string comment = "comment=" + madeWithComment();
  EXPECT_EQ(lines(dir / "args.txt"),
            (std::vector<std::string>{"-hide_banner",   "-nostdin",   "-y",        "-progress",
                                      "pipe:1",         "-nostats",   "-i",        "file:/out/a.mov",
                                      "-map",           "0:v:0",      "-map",      "0:a?",
                                      "-c:v",           "copy",       "-c:a",      "copy",
                                      "-metadata",      comment,      "-metadata", "creation_time=now",
                                      "-movflags",      "+faststart", "-brand",    "mp42",
                                      "file:/out/a.mp4"}));
  o.TC = true;
  o.TCStart = "10:00:00:12";
  ASSERT_TRUE(copyAsMP4({}, ff, src, "/out/a.mov", "/out/a.mp4", o));
  auto args = lines(dir / "args.txt");
  // The first 14 arguments are the same with and without TC. The next ten are the eight for AAC
  // sound and the timecode pair, where frame 12 of the start comes out as 24 for a source at 50
  // fps.
  EXPECT_EQ(std::vector<std::string>(args.begin() + 14, args.begin() + 24),
            (std::vector<std::string>{"-c:a", "aac", "-b:a", "320k", "-ar", "48000", "-ac", "2", "-timecode",
                                      "10:00:00:24"}));
  // A start that can't be read drops the timecode option but must not fail the copy.
  o.TCStart = "not a timecode";
  ASSERT_TRUE(copyAsMP4({}, ff, src, "/out/a.mov", "/out/a.mp4", o));
  args = lines(dir / "args.txt");
  EXPECT_EQ(std::find(args.begin(), args.end(), "-timecode"), args.end());
}

TEST(CopyAsMP4, SilentMOV) {
  mt::TempDir dir;
  // The test source makes video only, so this covers the optional sound mapping with a real remux.
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x32:r=25:d=1", "-c:v", "libx264", dir / "a.mov"}));
  auto r = copyAsMP4({}, "ffmpeg", {.FPS = 25}, dir / "a.mov", dir / "a.mp4", {});
  ASSERT_TRUE(r) << r.error().message;
  auto p = mt::probeJSON(dir / "a.mp4");
  EXPECT_EQ(mt::probeStream(p, "video").value("codec_name", ""), "h264");
  EXPECT_TRUE(mt::probeStream(p, "audio").empty());
  EXPECT_EQ(p["format"]["tags"].value("major_brand", ""), "mp42");
  // A missing input has to come back as an error, not as an empty success.
  EXPECT_FALSE(copyAsMP4({}, "ffmpeg", {}, dir / "missing.mov", dir / "b.mp4", {}));
}
