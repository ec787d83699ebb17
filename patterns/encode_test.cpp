/*
 * Checks how a pattern's options and ffmpeg arguments are put together, without calling
 * makePattern, so no pattern is encoded. The helpers build a generator from a few fields, and
 * after picks a flag's value out of the argument list by occurrence. The argument tests follow the
 * order of real use: generator, patternOptions, prepareAudio for the number of encoded files, then
 * patternArgs.
 */
#include "patterns/encode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "media/audio.h"

namespace patterns {
namespace {

// Runs the pattern through norm first, so a test sets only the fields it is about; the screen
// facts stay empty.
patternGen make(int64_t w, int64_t h, double fps, double len, Pattern p) {
  auto normed = norm(p);
  EXPECT_TRUE(normed) << (normed ? "" : normed.error().message);
  return newPatternGenInfo(w, h, fps, len, *normed, {});
}

Pattern kind(const std::string& k) {
  Pattern p;
  p.Kind = k;
  // Makes planBadge return at once, so no badge is planned.
  p.NoBadge = true;
  return p;
}

// The value after the n-th occurrence of flag, or "" when there is none.
std::string after(const std::vector<std::string>& a, const std::string& flag, int n = 0) {
  // The count n drops only on a match, because && skips n-- otherwise. Stopping one short of the
  // end means a trailing flag with no value yields "".
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a[i] == flag && n-- == 0) return a[i + 1];
  return "";
}

TEST(FpsArg, NTSCRatesAreFractionsOthersPlainNumbers) {
  // Pairs on both sides of the 0.01 tolerance: 29.979 is 0.009 away and becomes the fraction,
  // 29.95 is 0.02 away and stays a number.
  struct {
    double fps;
    const char* want;
  } cases[] = {{29.97, "30000/1001"},
               {29.979, "30000/1001"},
               {59.94, "60000/1001"},
               {23.976, "24000/1001"},
               {23.98, "24000/1001"},
               {29.95, "29.95"},
               {25, "25"},
               {12.5, "12.5"},
               {50, "50"},
               {30, "30"}};
  for (const auto& c : cases) EXPECT_EQ(fpsArg(c.fps), c.want) << c.fps;
}

TEST(PatternOptions, OnlyTheSyncTestCarriesTimecodeFromItsOwnStart) {
  screens::Options asked;
  asked.TC = true;
  asked.TCStart = "01:00:00:00";
  asked.Duration = 600;
  asked.BitrateMbps = 12;

  Pattern sync = kind("sync");
  sync.TCStart = "10:00:00:00";
  // The sync test's own 2 seconds must win over the default length of 30 passed to make.
  sync.MapSecs = 2;
  screens::Options none = asked;
  // Timecode is off in the request here and on for the grey pattern below, so both results show
  // that the kind decides and not the request.
  none.TC = false;
  auto s = patternOptions(make(64, 32, 25, 30, sync), none);
  EXPECT_TRUE(s.TC);
  EXPECT_EQ(s.TCStart, "10:00:00:00");
  EXPECT_DOUBLE_EQ(s.Duration, 2);
  // Without a stripe the requested bitrate passes through unchanged.
  EXPECT_EQ(s.BitrateMbps, 12);

  auto g = patternOptions(make(64, 32, 25, 3, kind("grey")), asked);
  EXPECT_FALSE(g.TC);
  EXPECT_DOUBLE_EQ(g.Duration, 3);
}

TEST(PatternArgs, RawInputThenEachFileWithItsFilterInOrder) {
  auto g = make(64, 32, 29.97, 1, kind("grey"));
  screens::Options opt = patternOptions(g, {});
  screens::Outputs outs{.H264 = "/o/a.mov", .MP4 = "/o/a.mp4", .HAP = "/o/a_HAP.mov", .ProRes = "/o/a_ProRes.mov"};
  // Three, although four paths are set: the MP4 needs no sound map of its own.
  auto audio = media::prepareAudio({}, 3, g.fps, opt);
  ASSERT_TRUE(audio);
  auto a = patternArgs(g, opt, *audio, outs);
  ASSERT_TRUE(a) << a.error().message;

  const std::vector<std::string> input{"-hide_banner", "-y",         "-progress",  "pipe:1", "-nostats",
                                       "-f",           "rawvideo",   "-pix_fmt",   "rgb24",  "-s",
                                       "64x32",        "-framerate", "30000/1001", "-i",     "pipe:0"};
  ASSERT_GE(a->size(), input.size());
  EXPECT_TRUE(std::equal(input.begin(), input.end(), a->begin()));
  // Silent sound is expected to need no filter graph.
  EXPECT_EQ(std::count(a->begin(), a->end(), "-filter_complex"), 0);

  // The files in the order H.264, HAP, ProRes; the MP4 is a later copy, not an output.
  std::vector<std::string> paths;
  for (const auto& x : *a)
    if (x.starts_with("file:/o/")) paths.push_back(x);
  EXPECT_EQ(paths, (std::vector<std::string>{"file:/o/a.mov", "file:/o/a_HAP.mov", "file:/o/a_ProRes.mov"}));
  const std::string scale = "scale=out_color_matrix=bt601:out_range=tv:flags=neighbor+accurate_rnd+full_chroma_int";
  EXPECT_EQ(after(*a, "-vf", 0), scale + ",format=yuv420p");
  // The second -vf belongs to ProRes, the third file, since HAP between them adds none.
  EXPECT_EQ(after(*a, "-vf", 1), scale + ",format=yuv422p10le");
  EXPECT_EQ(std::count(a->begin(), a->end(), "-vf"), 2);  // HAP gets none
  EXPECT_EQ(std::count(a->begin(), a->end(), "0:v"), 3);

  // The empty file list fails before a sound map is looked up, so reusing the setup for three
  // files does no harm.
  EXPECT_EQ(patternArgs(g, opt, *audio, {}).error().message, "no file types to make");
}

TEST(PatternArgs, AStripedFormatIsFedAsItsRowsWithAGrownBitrate) {
  auto g = make(1000, 20, 25, 1, kind("grey"));
  // Rows of 300 cut the 1000 columns into 4 strips, the last only 100 wide, so 20 lines become 4 ×
  // 20 = 80 and the input size 300x80.
  g.stripe = screens::fullLength{.Name = "Ring", .W = 1000, .H = 20, .Row = 300};
  screens::Options asked;
  asked.BitrateMbps = 1;
  screens::Options opt = patternOptions(g, asked);
  // Only pins that the bitrate never falls below the request, not by how much it grows.
  EXPECT_GE(opt.BitrateMbps, 1);
  auto audio = media::prepareAudio({}, 1, g.fps, opt);
  ASSERT_TRUE(audio);
  auto a = patternArgs(g, opt, *audio, {.H264 = "/o/r.mp4"});
  ASSERT_TRUE(a);
  EXPECT_EQ(after(*a, "-s"), "300x80");
}

TEST(PatternArgs, TheSyncTestMergesTimecodeIntoTheRightChannel) {
  Pattern p = kind("sync");
  p.TCStart = "10:00:00:00";
  auto g = make(64, 32, 25, 1, p);
  screens::Options opt = patternOptions(g, {});
  auto audio = media::prepareAudio({}, 2, g.fps, opt);
  ASSERT_TRUE(audio) << audio.error().message;
  auto a = patternArgs(g, opt, *audio, {.H264 = "/o/s.mov", .ProRes = "/o/s_ProRes.mov"});
  // Comes before the next ASSERT, which would leave the test on failure and skip it.
  audio->cleanup();
  ASSERT_TRUE(a);
  EXPECT_EQ(after(*a, "-filter_complex"), audio->graph);
  // Each file maps its picture first and its sound second, so occurrences 1 and 3 are the sound of
  // the first and second file.
  EXPECT_EQ(after(*a, "-map", 1), "[aud0]");
  EXPECT_EQ(after(*a, "-map", 3), "[aud1]");
  EXPECT_EQ(after(*a, "-timecode"), "10:00:00:00");
}

}  // namespace
}  // namespace patterns
