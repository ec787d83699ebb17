// Real encodes of small lavfi sources, checked with ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/fs.h"
#include "media/encode.h"
#include "media/madewith.h"
#include "media/test_util.h"

using namespace media;
namespace mt = media::testing;

namespace {

// Fixtures made once for the suite: 2 s of 320 × 180 at 25 fps with stereo sound,
// the same without sound, and one whose sound stops after 1 s.
class Encodes : public ::testing::Test {
 protected:
  // The fixtures are shared because making them costs three ffmpeg runs. The tests write beside
  // them, and their outputs stay apart because size, suffix or extension differs in each case.
  static void SetUpTestSuite() {
    dir = new mt::TempDir;
    const std::string video = "testsrc2=s=320x180:r=25:d=2";
    ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", "sine=f=440:d=2", "-ac", "2", "-c:v",
                            "libx264", "-c:a", "aac", *dir / "sound.mp4"}));
    ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", video, "-c:v", "libx264", *dir / "silent.mp4"}));
    // The picture lasts 6 s and the sound 1 s, a gap far wider than the tolerances of the tests,
    // so a file cut at the end of its sound can't pass for one that kept the picture.
    ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=6", "-f", "lavfi", "-i", "sine=d=1", "-c:v",
                            "libx264", "-c:a", "aac", *dir / "short sound.mp4"}));
  }
  static void TearDownTestSuite() { delete dir; }

  // EXPECT is used because ASSERT can't return from a function with a value. A failed probe marks
  // the test as failed and carries on with an empty VideoInfo.
  static VideoInfo probe(const std::string& name) {
    auto v = Probe("ffmpeg", *dir / name);
    EXPECT_TRUE(v) << name;
    return v.value_or(VideoInfo{});
  }

  static screens::Options opts(std::string format) {
    screens::Options o;
    o.Fit = "center";
    o.Content = "static";
    o.Format = std::move(format);
    return o;
  }

  // The runner calls progress on its reader thread while the caller waits, so fractions needs no
  // lock as long as it is read after this returns. The empty stop token means such an encode can't
  // be cancelled.
  static core::Result<> encode(const VideoInfo& src, screens::Size size, const screens::Options& o,
                               const screens::Outputs& files, std::vector<double>* fractions = nullptr) {
    return Encode(
        {}, "ffmpeg", src, size,
        [&](double f) {
          if (fractions) fractions->push_back(f);
        },
        o, files);
  }

  static std::string v(const std::string& path, const std::string& entries, const std::string& streams = "") {
    return mt::probeValue(path, entries, streams);
  }
  // Reads the length of the container, which covers the longest stream, so a sound track that runs
  // past the picture shows up here. std::stod throws when the probe gives no number.
  static double duration(const std::string& path) { return std::stod(v(path, "format=duration")); }

  // The top-level MP4 boxes in file order.
  static std::vector<std::string> boxes(const std::string& path) {
    // A box starts with its size in four big-endian bytes, header included, then a four-letter
    // name. Bytes 00 00 00 20 give 32, so the next box is 32 bytes on. An unreadable file gives an
    // empty list.
    auto data = core::fs::readFile(path);
    std::vector<std::string> out;
    for (size_t at = 0; data && at + 8 <= data->size();) {
      uint64_t size = 0;
      for (int i = 0; i < 4; ++i) size = size << 8 | uint8_t((*data)[at + i]);
      out.push_back(data->substr(at + 4, 4));
      // Sizes 0 (to the end of the file) and 1 (a 64-bit size follows) have special meanings and
      // can't be stepped over like the others. The walk ends there with the name already recorded,
      // and it can't loop forever on 0.
      if (size < 8) break;
      at += size;
    }
    return out;
  }
  // The index (moov) must come before the media data (mdat) for playback to start before the whole
  // file has arrived. A file that lacks either box counts as not fast-start.
  static bool fastStart(const std::string& path) {
    auto b = boxes(path);
    auto moov = std::find(b.begin(), b.end(), "moov"), mdat = std::find(b.begin(), b.end(), "mdat");
    return moov != b.end() && mdat != b.end() && moov < mdat;
  }

  // One channel (0 left, 1 right) of the first audio stream as 48 kHz s16 samples.
  static std::vector<int16_t> channel(const std::string& path, int c) {
    std::string raw = mt::runOut({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-af",
                                  fmt::format("pan=mono|c0=c{}", c), "-f", "s16le", "-ar", "48000", "-"});
    // Two bytes make one sample. They are copied rather than cast, which avoids reading int16_t
    // through a char buffer, and are taken in the host's byte order, so the s16le data needs a
    // little-endian machine.
    std::vector<int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    return s;
  }

  // A plain pointer, so that the folder's life is bounded by the suite's set-up and tear-down and
  // not by the exit of the program.
  static inline mt::TempDir* dir = nullptr;
};

}  // namespace

TEST_F(Encodes, EveryFormat) {
  VideoInfo src = probe("sound.mp4");
  screens::Options o = opts("mov+mp4+hap+prores");
  auto files = OutputFiles(*dir / "sound.mp4", {200, 40}, o);
  std::vector<double> fractions;
  auto r = encode(src, {200, 40}, o, files, &fractions);
  ASSERT_TRUE(r) << r.error().message;
  // Must stop the test here, since back() and end() - 1 below are undefined on an empty vector.
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.back(), 1);
  // The last value is left out because it is the final 1. Earlier ones may reach 1 too, as
  // fractions are capped there. With a single entry the range is empty and max_element returns its
  // end, which is still that valid last element.
  EXPECT_LT(*std::max_element(fractions.begin(), fractions.end() - 1), 1.0 + 1e-9);

  const std::string comment = madeWithComment();
  // An empty profile means it isn't checked. colourTags false means that the tags must not be the
  // BT.601 ones, not that they are ignored.
  struct Want {
    std::string path, codec, profile, pixFmt, audio;
    bool colourTags;
  } wants[] = {
      {files.H264, "h264", "Main", "yuv420p", "aac", true},
      {files.MP4, "h264", "Main", "yuv420p", "aac", true},
      {files.HAP, "hap", "", "rgb0", "aac", false},
      {files.ProRes, "prores", "HQ", "yuv422p10le", "pcm_s24le", true},
  };
  for (const auto& w : wants) {
    SCOPED_TRACE(w.path);
    auto p = mt::probeJSON(w.path);
    auto video = mt::probeStream(p, "video"), audio = mt::probeStream(p, "audio");
    EXPECT_EQ(video.value("codec_name", ""), w.codec);
    if (!w.profile.empty()) { EXPECT_EQ(video.value("profile", ""), w.profile); }
    EXPECT_EQ(video.value("pix_fmt", ""), w.pixFmt);
    EXPECT_EQ(video.value("width", 0), 200);
    EXPECT_EQ(video.value("height", 0), 40);
    EXPECT_EQ(video.value("r_frame_rate", ""), "25/1");
    // 0.04 s is one frame at 25 fps.
    EXPECT_NEAR(std::stod(video.value("duration", "0")), 2, 0.04);
    for (const char* tag : {"color_space", "color_transfer", "color_primaries"})
      EXPECT_EQ(video.value(tag, "") == "smpte170m", w.colourTags) << tag;
    // Comparing the match with the flag tests both directions: H.264 and ProRes must carry the
    // tag, HAP must not.
    EXPECT_EQ(video.value("color_range", "") == "tv", w.colourTags);
    EXPECT_EQ(audio.value("codec_name", ""), w.audio);
    EXPECT_EQ(audio.value("sample_rate", ""), "48000");
    EXPECT_EQ(audio.value("channels", 0), 2);
    EXPECT_EQ(p["format"]["tags"].value("comment", ""), comment);
    EXPECT_TRUE(fastStart(w.path));
  }
  // When both are asked for, H264 holds the MOV and MP4 the copy made from it. Brands are four
  // characters wide, hence the two spaces after "qt".
  EXPECT_EQ(mt::probeJSON(files.MP4)["format"]["tags"].value("major_brand", ""), "mp42");
  EXPECT_EQ(mt::probeJSON(files.H264)["format"]["tags"].value("major_brand", ""), "qt  ");
}

TEST_F(Encodes, TimecodeSilenceAndLength) {
  VideoInfo src = probe("silent.mp4");
  screens::Options o = opts("mov+mp4");
  o.TC = true;
  o.TCStart = "10:00:00:00";
  o.Suffix = "_TC";
  auto files = OutputFiles(*dir / "silent.mp4", {200, 40}, o);
  auto r = encode(src, {200, 40}, o, files);
  ASSERT_TRUE(r) << r.error().message;

  // The timecode signal goes into the MOV as uncompressed PCM, while the MP4 gets AAC. That is why
  // the signal is decoded from the MOV below.
  EXPECT_EQ(v(files.H264, "stream=codec_name", "a:0"), "pcm_s24le");
  EXPECT_EQ(v(files.MP4, "stream=codec_name", "a:0"), "aac");
  for (const auto& path : {files.H264, files.MP4}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(v(path, "stream_tags=timecode", "d:0"), "10:00:00:00");
    EXPECT_NEAR(duration(path), 2, 0.05);  // bounded by the picture, not the longer signal
  }
  auto tcs = mt::decodeLTC(channel(files.H264, 1), 12);
  // 2 s at 25 fps carry 50 timecode frames. The bound of 45 allows for a few lost at the ends, and
  // it guards the index 25 used below.
  ASSERT_GE(tcs.size(), 45u);
  EXPECT_EQ(mt::fmtTimecode(tcs[0]), "10:00:00:00");
  // 25 frames on is exactly one second later, which also shows that no frame was lost in between.
  EXPECT_EQ(mt::fmtTimecode(tcs[25]), "10:00:01:00");
  // The left channel holds the source's silence.
  auto left = channel(files.H264, 0);
  // 2 s at 48 kHz are 96000 samples. Without this bound an empty channel would pass, as all_of is
  // true for an empty range.
  ASSERT_GT(left.size(), 90000u);
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(Encodes, SetLengthLoopsTheSource) {
  VideoInfo src = probe("sound.mp4");
  screens::Options o = opts("mp4");
  // Longer than the 2 s source, so the picture and the sound both have to start over to fill it.
  // The rate of 30 also differs from the source's 25.
  o.Duration = 3;
  o.FPS = 30;
  auto files = OutputFiles(*dir / "sound.mp4", {128, 32}, o);
  ASSERT_TRUE(encode(src, {128, 32}, o, files));
  EXPECT_NEAR(std::stod(v(files.H264, "stream=duration", "v:0")), 3, 0.04);
  EXPECT_NEAR(std::stod(v(files.H264, "stream=duration", "a:0")), 3, 0.05);
  EXPECT_EQ(v(files.H264, "stream=r_frame_rate", "v:0"), "30/1");
}

TEST_F(Encodes, ShortSoundKeepsThePicture) {
  VideoInfo src = probe("short sound.mp4");
  // Without detected sound the encode would use generated silence, and the test would no longer
  // cover a track that ends early.
  ASSERT_TRUE(src.HasAudio);
  screens::Options o = opts("mp4");
  auto files = OutputFiles(*dir / "short sound.mp4", {128, 32}, o);
  ASSERT_TRUE(encode(src, {128, 32}, o, files));
  EXPECT_NEAR(std::stod(v(files.H264, "stream=duration", "v:0")), 6, 0.04);
}

TEST_F(Encodes, ZonesArePaintedBlack) {
  VideoInfo src = probe("silent.mp4");
  screens::Options o = opts("mp4");
  o.Background = "#FFFFFF";
  // The gap runs from x = 100 to x = 160, which leaves sections of 100 px and 256 - 160 = 96 px.
  o.Gaps = {{100, 160}};
  o.Suffix = "_zones";
  auto files = OutputFiles(*dir / "silent.mp4", {256, 32}, o);
  ASSERT_TRUE(encode(src, {256, 32}, o, files));
  std::string rgb = mt::runOut(
      {"ffmpeg", "-v", "error", "-i", files.H264, "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
  // Grey takes one byte a pixel, so one frame is 256 × 32 = 8192 bytes. The check keeps at()
  // inside the buffer.
  ASSERT_EQ(rgb.size(), 256u * 32);
  auto at = [&](int x, int y) { return uint8_t(rgb[y * 256 + x]); };
  for (int x : {110, 130, 150}) EXPECT_LT(at(x, 16), 30) << x;  // the zone
  // Sections 0+100 and 160+96 hold 1 tile of 57 px each, centred on white.
  EXPECT_GT(at(5, 16), 220);
  // The tile is centred in 96 px, so about (96 - 57) / 2 = 19 px of background stay on each side
  // of it. x = 250 lies in the right-hand strip, which starts near 236.
  EXPECT_GT(at(250, 16), 220);
  // A source without sound gets stereo silence, which never sets the end.
  auto p = mt::probeJSON(files.H264);
  auto audio = mt::probeStream(p, "audio");
  EXPECT_EQ(audio.value("codec_name", ""), "aac");
  EXPECT_EQ(audio.value("channels", 0), 2);
  EXPECT_NEAR(std::stod(mt::probeStream(p, "video").value("duration", "0")), 2, 0.04);
  EXPECT_NEAR(std::stod(audio.value("duration", "0")), 2, 0.05);
}

TEST_F(Encodes, CancelRemovesTheTimecodeFile) {
  VideoInfo src = probe("sound.mp4");
  screens::Options o = opts("prores");
  o.TC = true;
  // 600 s of picture at this size is far more than can be encoded before the stop request, so the
  // run is still going when it comes.
  o.Duration = 600;
  auto files = OutputFiles(*dir / "sound.mp4", {1024, 512}, o);
  // A temporary folder of its own, so that other programs' files in the shared one don't count.
  const auto tmp = *dir / "tmp";
  std::filesystem::create_directories(tmp);
  const char* was = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = was ? was : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  std::stop_source stop;
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop.request_stop();
  });
  // Calls Encode directly because the fixture's helper passes a token that never fires.
  auto r = Encode(
      stop.get_token(), "ffmpeg", src, {1024, 512}, [](double) {}, o, files);
  // The environment belongs to the whole process, so it is restored once the other thread has
  // ended and before the ASSERT below, which leaves the test when it fails.
  canceller.join();
  if (was) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "cancelled");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));  // the timecode file is gone
}

TEST_F(Encodes, TimecodeOutlastsAShortSound) {
  VideoInfo src = probe("short sound.mp4");
  screens::Options o = opts("mov");
  o.TC = true;
  o.TCStart = "01:00:00:00";
  auto files = OutputFiles(*dir / "short sound.mp4", {128, 32}, o);
  ASSERT_TRUE(encode(src, {128, 32}, o, files));
  // The 1 s sound must not end the file: the left channel is padded and the signal on the right
  // goes on to the end of the picture.
  EXPECT_NEAR(duration(files.H264), 6, 0.05);
  auto tcs = mt::decodeLTC(channel(files.H264, 1), 12);
  // 6 s at 25 fps carry 150 timecode frames, with a few allowed to be lost at the ends.
  ASSERT_GE(tcs.size(), 145u);
  EXPECT_EQ(mt::fmtTimecode(tcs[0]), "01:00:00:00");
  // Frame 125 is 5 s in, 4 s after the source's sound has stopped.
  EXPECT_EQ(mt::fmtTimecode(tcs[125]), "01:00:05:00");
}
