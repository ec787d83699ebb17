/*
 * Runs real ffmpeg processes end to end: a generated clip is probed, planned and encoded, and the
 * result is read back with stream probes and raw frames. threeCopies supplies the clip for the
 * encode tests, so the expected numbers follow from its 600 × 60 pixels, its 200 px repeat and its
 * 3 s at 25 frames a second. Picture checks go through firstFrame, which gives bare RGB bytes that
 * the tests index directly. The decoder's arguments are compared as a plain list.
 */
#include "media/smart_encode.h"

#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/diag.h"
#include "media/smart_plan.h"
#include "media/test_util.h"

namespace media {
namespace {

// Holds the source and plan fixed, so a difference between two results comes from the duration
// alone.
std::vector<std::string> decodeArgs(double duration) {
  screens::Options o;
  o.Duration = duration;
  SmartPlan plan;
  plan.SrcW = 600;
  plan.H = 60;
  return smartDecodeArgs({.Path = "/clips/a.mp4", .FPS = 25}, plan, 25, o);
}

TEST(SmartDecodeArgs, LoopsOnlyForASetLength) {
  std::vector<std::string> plain = {"-hide_banner",
                                    "-nostdin",
                                    "-v",
                                    "error",
                                    "-i",
                                    "file:/clips/a.mp4",
                                    "-an",
                                    "-vf",
                                    "fps=25,scale=600:60:flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,"
                                    "format=rgb24",
                                    "-f",
                                    "rawvideo",
                                    "pipe:1"};
  EXPECT_EQ(decodeArgs(0), plain);
  std::vector<std::string> looped = plain;
  // ffmpeg applies an input option to the file that follows it, so the loop goes in front of "-i"
  // at index 4. That pushes the path to index 7, and the length goes in at 8 as an output option;
  // without it the endless loop would not finish.
  looped.insert(looped.begin() + 4, {"-stream_loop", "-1"});
  looped.insert(looped.begin() + 8, {"-t", "12.500"});
  EXPECT_EQ(decodeArgs(12.5), looped);
}

// A 3 s source of three side-by-side copies of one 200 × 60 picture.
VideoInfo threeCopies(const testing::TempDir& dir) {
  std::string path = dir / "copies.mp4";
  // The checks here are EXPECT because gtest's ASSERT can't be used in a function that returns a
  // value. Full chroma resolution and crf 0 keep compression from making the three copies differ.
  EXPECT_TRUE(
      testing::ffmpeg({"-filter_complex", "testsrc=size=200x60:rate=25:duration=3,split=3[a][b][c];[a][b][c]hstack=3",
                       "-pix_fmt", "yuv444p", "-crf", "0", path}));
  auto v = Probe("ffmpeg", path);
  EXPECT_TRUE(v) << v.error().message;
  // A failed probe has been recorded by now; the empty value lets the caller go on without reading
  // a result that isn't there.
  return v.value_or(VideoInfo{});
}

// Returns the first frame of a video as RGB.
std::string firstFrame(const std::string& path) {
  return testing::runOut(
      {"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
}

// Mean absolute difference of columns x and x + d over a column range, all rows.
double columnDiff(const std::string& rgb, int w, int h, int x0, int x1, int d) {
  // x1 + d must not pass w, or the index runs into the next row, and an empty column range would
  // leave n at 0 for the division. The range 150 to 750 with d = 200 reads up to column 949 of
  // 1000.
  double sum = 0;
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c, ++n)
        sum += std::abs(static_cast<uint8_t>(rgb[(y * w + x) * 3 + c]) -
                        static_cast<uint8_t>(rgb[(y * w + x + d) * 3 + c]));
  return sum / n;
}

TEST(EncodeSmart, RepeatsTheArtworkInTheMiddle) {
  testing::TempDir dir;
  VideoInfo v = threeCopies(dir);
  auto plan = PlanSmart("ffmpeg", v, {1000, 60});
  ASSERT_TRUE(plan) << plan.error().message;
  ASSERT_EQ(plan->Copies, 2);
  screens::Outputs files{.H264 = dir / "out.mov", .MP4 = dir / "out.mp4", .ProRes = dir / "out_ProRes.mov"};
  double last = 0;
  // Remembers where the log stands after planning, so that the lines read back below begin with
  // the encode's own.
  const int64_t before = app::theLog().since(0).second;
  auto err = EncodeSmart(
      {}, "ffmpeg", v, *plan, [&](double f) { last = f; }, {}, files);
  ASSERT_TRUE(err) << err.error().message;
  EXPECT_EQ(last, 1);
  auto lines = app::theLog().since(before).first;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].Kind, "cmd");
  // The log shows the source by its file name only, while the argument list passes it with its
  // folder behind "file:".
  EXPECT_TRUE(lines[0].Text.starts_with("ffmpeg -hide_banner -nostdin -v error -i copies.mp4 -an -vf "))
      << lines[0].Text;
  EXPECT_TRUE(
      lines[1].Text.starts_with("ffmpeg -hide_banner -nostdin -y -v error -f rawvideo -pix_fmt rgb24 -s 1000x60"))
      << lines[1].Text;
  EXPECT_EQ(lines[2].Text, "Smart extend: reading 600 × 60 frames, writing 1000 × 60");
  for (const std::string& f : {files.H264, files.MP4, files.ProRes}) {
    EXPECT_EQ(testing::probeValue(f, "stream=width,height", "v:0"), "1000\n60") << f;
    EXPECT_EQ(testing::probeValue(f, "stream=nb_frames", "v:0"), "75") << f;
  }
  EXPECT_EQ(testing::probeValue(files.ProRes, "stream=color_space,color_transfer,color_primaries", "v:0"),
            "smpte170m\nsmpte170m\nsmpte170m");
  // The generated clip has no sound, so this track comes from the encode.
  EXPECT_EQ(testing::probeValue(files.H264, "stream=codec_name", "a:0"), "aac");

  std::string rgb = firstFrame(files.H264);
  ASSERT_EQ(rgb.size(), 1000u * 60 * 3);
  // The middle repeats every 200 px; one column off it does not.
  EXPECT_LT(columnDiff(rgb, 1000, 60, 150, 750, 200), 3);
  EXPECT_GT(columnDiff(rgb, 1000, 60, 150, 750, 7), 10);
}

TEST(EncodeSmart, TimecodeEndsWithThePicture) {
  testing::TempDir dir;
  VideoInfo v = threeCopies(dir);
  auto plan = PlanSmart("ffmpeg", v, {1000, 60});
  ASSERT_TRUE(plan);
  screens::Options o;
  o.TC = true;
  o.TCStart = "10:00:00:00";
  screens::Outputs files{.H264 = dir / "tc.mov"};
  auto err = EncodeSmart(
      {}, "ffmpeg", v, *plan, [](double) {}, o, files);
  ASSERT_TRUE(err) << err.error().message;
  EXPECT_EQ(testing::probeValue(files.H264, "stream=codec_name", "a:0"), "pcm_s24le");
  EXPECT_EQ(testing::probeValue(files.H264, "stream_tags=timecode", "v:0"), "10:00:00:00");
  double video = std::stod(testing::probeValue(files.H264, "stream=duration", "v:0"));
  double audio = std::stod(testing::probeValue(files.H264, "stream=duration", "a:0"));
  // One frame lasts 0.04 s, so the tolerance lets a track be one frame off but not two.
  EXPECT_NEAR(video, 3, 0.05);
  EXPECT_NEAR(audio, video, 0.05);
}

TEST(EncodeSmart, ZonesStayBlack) {
  testing::TempDir dir;
  VideoInfo v = threeCopies(dir);
  app::app a("ffmpeg", "ffmpeg", "");
  screens::Options o;
  o.Gaps = {{800, 900, ""}};  // sections 0+800 and 900+600
  auto plan = smartPlanFor(a, v, {1500, 60}, o);
  ASSERT_TRUE(plan) << plan.error().message;
  screens::Outputs files{.H264 = dir / "zones.mp4"};
  auto err = EncodeSmart(
      {}, "ffmpeg", v, **plan, [](double) {}, o, files);
  ASSERT_TRUE(err) << err.error().message;
  std::string rgb = firstFrame(files.H264);
  ASSERT_EQ(rgb.size(), 1500u * 60 * 3);
  // Sums the red channel over two blocks of 80 columns: 810 to 889 inside the zone, 700 to 779 in
  // the picture. Both stay at least 10 columns away from the zone's edges, and the limit of 4
  // instead of 0 leaves room for what lossy encoding does to black.
  double zone = 0, picture = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      zone += static_cast<uint8_t>(rgb[(y * 1500 + 810 + x) * 3]);
      picture += static_cast<uint8_t>(rgb[(y * 1500 + 700 + x) * 3]);
    }
  EXPECT_LT(zone / (60 * 80), 4);
  EXPECT_GT(picture / (60 * 80), 30);
}

TEST(EncodeSmart, Failures) {
  testing::TempDir dir;
  VideoInfo v = threeCopies(dir);
  auto plan = PlanSmart("ffmpeg", v, {1000, 60});
  ASSERT_TRUE(plan);

  // Cancelled while it runs: "cancelled", whatever ffmpeg says as it is killed.
  std::stop_source stop;
  screens::Options looped;
  // Looping the 3 s clip to 60 s leaves plenty of frames to come when the first progress call asks
  // for the stop.
  looped.Duration = 60;
  auto err = EncodeSmart(stop.get_token(), "ffmpeg", v, *plan, [&](double) { stop.request_stop(); }, looped,
                         {.H264 = dir / "cancel.mp4"});
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error().message, "cancelled");

  // The encoder refuses its output: its own words, and the decoder is not waited for.
  err = EncodeSmart({}, "ffmpeg", v, *plan, [](double) {}, looped, {.H264 = dir / "no-folder/out.mp4"});
  ASSERT_FALSE(err);
  EXPECT_TRUE(err.error().message.starts_with("encoding failed: ")) << err.error().message;

  // A source that does not decode.
  VideoInfo missing = v;
  // The path changes after probing and planning, so those results stay usable and the decoder is
  // the first to meet the missing file.
  missing.Path = dir / "missing.mp4";
  err = EncodeSmart({}, "ffmpeg", missing, *plan, [](double) {}, {}, {.H264 = dir / "missing-out.mp4"});
  ASSERT_FALSE(err);
  EXPECT_TRUE(err.error().message.starts_with("decoding failed: ")) << err.error().message;
  EXPECT_NE(err.error().message.find("No such file"), std::string::npos) << err.error().message;
}

}  // namespace
}  // namespace media
