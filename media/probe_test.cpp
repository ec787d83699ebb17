/*
 * Tests parsing first on fixed stream reports, which need no ffmpeg, and then through Probe on
 * short clips that ffmpeg generates in a temporary folder. The remaining tests cover the JSON form
 * and the rate and width helpers. The real-file test needs a program reachable as "ffmpeg" with
 * the encoders it names.
 */
#include "media/probe.h"

#include <gtest/gtest.h>

#include <fstream>

#include "media/test_util.h"

using namespace media;

namespace {

// Stream reports as this ffmpeg writes them (trimmed to the lines that matter).
constexpr const char* kPhone = R"(Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'phone.mov':
  Duration: 00:01:02.50, start: 0.000000, bitrate: 17000 kb/s
  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 1920x1080, 16900 kb/s, 29.97 fps, 29.97 tbr, 600 tbn (default)
    Side data:
      displaymatrix: rotation of -90.00 degrees
  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 96 kb/s (default)
At least one output file must be specified
)";

// Has no audio stream, so both sound flags must stay false.
constexpr const char* kHap = R"(Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a_hap.mov':
  Duration: 00:00:01.00, start: 0.000000, bitrate: 1029 kb/s
  Stream #0:0[0x1]: Video: hap (Hap1 / 0x31706148), rgb0(progressive), 320x180, 1023 kb/s, SAR 1:1 DAR 16:9, 29.97 fps, 29.97 tbr, 30k tbn (default)
At least one output file must be specified
)";

// Has a width of five digits, the most the size pattern takes, and sound with two channels, which
// must not count as mono.
constexpr const char* kProRes = R"(Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'b.mov':
  Duration: 00:00:01.00, start: 0.000000, bitrate: 5944 kb/s
  Stream #0:0[0x1]: Video: prores (HQ) (apch / 0x68637061), yuv422p10le(tv, progressive), 13408x80, 5937 kb/s, SAR 1:1 DAR 838:5, 23.98 fps, 23.98 tbr, 24k tbn (default)
  Stream #0:1[0x2]: Audio: pcm_s24le (in24 / 0x34326E69), 48000 Hz, 2 channels, s32 (24 bit), 2304 kb/s (default)
)";

// Only a tbr, an unknown length, a rotation of 180, and a second video stream at 60 fps.
constexpr const char* kTbr = R"(Input #0, matroska,webm, from 'x.mkv':
  Duration: N/A, start: 0.000000, bitrate: N/A
  Stream #0:0: Video: vp9 (Profile 0), yuv420p(tv), 640x360 [SAR 1:1 DAR 16:9], 29.97 tbr, 1k tbn (default)
      rotate          : 180
  Stream #0:1: Video: h264, yuv420p, 320x240, 60 fps, 60 tbr, 1k tbn
  Stream #0:2: Audio: opus, 48000 Hz, 1 channels, fltp
)";

// A phone clip that dropped frames: the average rate and the rate of its timestamps.
constexpr const char* kVariable = R"(Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'phone.mp4':
  Duration: 00:00:30.03, start: 0.000000, bitrate: 9800 kb/s
  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 1920x1080, 9600 kb/s, 28.77 fps, 29.97 tbr, 90k tbn (default)
)";

}  // namespace

// The rows cover different paths through parseProbe. The phone's -90 turn swaps 1920x1080 to
// 1080x1920, and its length is 60 + 2.5 seconds. In kTbr the 180 turn swaps nothing, the length
// "N/A" gives 0, the lone tbr fills both rates, "1 channels" counts as mono, and the second
// stream's 60 fps is ignored.
TEST(Probe, ParsesStreamReports) {
  struct Case {
    const char* text;
    int64_t w, h;
    double fps, tbr, duration;
    bool audio, mono;
  } cases[] = {
      {kPhone, 1080, 1920, 29.97, 29.97, 62.5, true, true},  // a steady rate: fps and tbr alike
      {kHap, 320, 180, 29.97, 29.97, 1, false, false},
      {kProRes, 13408, 80, 23.98, 23.98, 1, true, false},
      {kTbr, 640, 360, 29.97, 29.97, 0, true, true},
      {kVariable, 1920, 1080, 28.77, 29.97, 30.03, false, false},  // they differ
  };
  for (const auto& c : cases) {
    auto v = parseProbe("/clips/a.mov", c.text);
    // Stops the test on a failed parse, before the result is dereferenced below.
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->Path, "/clips/a.mov");
    EXPECT_EQ(v->Name, "a.mov");
    EXPECT_EQ(v->Width, c.w) << c.text;
    EXPECT_EQ(v->Height, c.h) << c.text;
    // Exact comparison works because the parsed digits and the literal both convert to the nearest
    // double.
    EXPECT_EQ(v->FPS, c.fps) << c.text;
    EXPECT_EQ(v->TBR, c.tbr) << c.text;
    EXPECT_EQ(v->Duration, c.duration) << c.text;
    EXPECT_EQ(v->HasAudio, c.audio) << c.text;
    EXPECT_EQ(v->Mono, c.mono) << c.text;
  }
}

TEST(Probe, Failures) {
  // The path "x" only fills Path and Name; parseProbe opens no file. The missing-file text is
  // looked for only once no size was found.
  EXPECT_EQ(parseProbe("x", "x.mp4: No such file or directory").error().message, "file not found");
  EXPECT_EQ(parseProbe("x", "").error().message, "this file doesn't look like a video ffmpeg can read");
  // A side of 100000 pixels is no size; one of one digit is (design clips go down to 8 × 8).
  EXPECT_FALSE(parseProbe("x", "  Stream #0:0: Video: h264, yuv420p, 100000x80, 25 fps\n"));
  EXPECT_EQ(parseProbe("x", "  Stream #0:0: Video: png, rgb24, 8x9, 50 fps\n")->Height, 9);
  // Sound alone is not enough: without a picture size the parse fails rather than returning a
  // width of 0.
  EXPECT_FALSE(parseProbe("x", "  Stream #0:0: Audio: aac, 48000 Hz, stereo\n"));
}

TEST(Probe, RealFiles) {
  media::testing::TempDir dir;
  // The space in the name checks that the path reaches ffmpeg as one argument.
  std::string clip = dir / "clip one.mp4", silent = dir / "silent.mov";
  // The "-ac 1" makes the sound mono, which the Mono check below depends on.
  ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=1", "-f", "lavfi", "-i",
                                      "sine=d=1", "-ac", "1", "-c:v", "libx264", "-c:a", "aac", clip}));
  ASSERT_TRUE(
      media::testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=30000/1001:d=1", "-c:v", "prores_ks", silent}));
  auto v = Probe("ffmpeg", clip);
  ASSERT_TRUE(v) << v.error().message;
  EXPECT_EQ(v->Name, "clip one.mp4");
  EXPECT_EQ(v->Width, 320);
  EXPECT_EQ(v->Height, 180);
  EXPECT_EQ(v->FPS, 25);
  // AAC sound comes in fixed-size frames that don't divide a second evenly, so the length is only
  // close to 1.
  EXPECT_NEAR(v->Duration, 1, 0.05);
  EXPECT_TRUE(v->HasAudio);
  EXPECT_TRUE(v->Mono);
  v = Probe("ffmpeg", silent);
  ASSERT_TRUE(v);
  // The clip runs at 30000/1001, about 29.97003, but the report rounds it to 29.97, and that
  // rounded number is what FPS holds.
  EXPECT_EQ(v->FPS, 29.97);
  EXPECT_FALSE(v->HasAudio);

  EXPECT_EQ(Probe("ffmpeg", dir / "missing.mp4").error().message, "file not found");
  // The folder exists, so it passes the first check, but it is not a regular file and ffmpeg is
  // not run on it.
  EXPECT_EQ(Probe("ffmpeg", dir.path.string()).error().message, "this file doesn't look like a video ffmpeg can read");
  // The stream is a temporary that closes at the end of this statement, so the text is written out
  // before Probe reads the file.
  std::ofstream(dir / "notes.txt") << "hello";
  EXPECT_EQ(Probe("ffmpeg", dir / "notes.txt").error().message, "this file doesn't look like a video ffmpeg can read");
  // A program that cannot start yields an empty report, so Probe gives the same message as for an
  // unreadable file.
  EXPECT_EQ(Probe("/no/such/ffmpeg", clip).error().message, "this file doesn't look like a video ffmpeg can read");
  // A name that looks like a protocol is read as a file in the current folder, never as a protocol.
  EXPECT_EQ(ffmpegInput("/a/concat:b.mp4"), "file:/a/concat:b.mp4");
  // The absolute path depends on the current folder, so only the start is compared; rfind from
  // position 0 can match nowhere else.
  EXPECT_EQ(ffmpegInput("concat:x|y").rfind("file:/", 0), 0u);
}

// The expected text also fixes the key order, the absence of "mono" while it is false, and the
// absence of TBR.
TEST(Probe, JSON) {
  VideoInfo v{"/c/a.mp4", "a.mp4", 1920, 1080, 29.97, 12.5, true, false};
  EXPECT_EQ(
      *core::json::dump(toJSON(v)),
      R"({"path":"/c/a.mp4","name":"a.mp4","width":1920,"height":1080,"fps":29.97,"duration":12.5,"hasAudio":true})");
  // Once true, the flag is written, so the round trip also tests reading it back.
  v.Mono = true;
  auto back = core::json::decode<VideoInfo>(*core::json::dump(toJSON(v)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width, 1920);
  EXPECT_TRUE(back->Mono);
}

// 29.975 is 0.005 from 29.97 and becomes the fraction, while 30 is 0.03 away and stays whole. The
// 1e21 row checks that no exponent is printed.
TEST(Probe, FmtFPSAndTileWidth) {
  struct {
    double fps;
    const char* want;
  } rates[] = {{29.97, "30000/1001"},
               {29.975, "30000/1001"},
               {59.94, "60000/1001"},
               {23.98, "24000/1001"},
               {30, "30"},
               {25, "25"},
               {50, "50"},
               {12.5, "12.5"},
               {0.1, "0.1"},
               {1e21, "1000000000000000000000"}};
  for (const auto& r : rates) EXPECT_EQ(fmtFPS(r.fps), r.want) << r.fps;
  // 1920 * 80 / 1080 is 142.2, which rounds down.
  EXPECT_EQ(TileWidth({.Width = 1920, .Height = 1080}, 80), 142);
  EXPECT_EQ(TileWidth({.Width = 3840, .Height = 1080}, 80), 284);
  // 100 * 50 / 10000 is 0.5, which rounds away from zero to 1.
  EXPECT_EQ(TileWidth({.Width = 100, .Height = 10000}, 50), 1);
  EXPECT_EQ(TileWidth({.Width = 3, .Height = 2}, 1), 2);  // 1.5 rounds away from zero
}
