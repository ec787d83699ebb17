/*
 * Checks the running-file planning and the ffmpeg arguments without running ffmpeg. The helpers
 * build small plans in memory, and most tests compare whole texts, so a changed option, order or
 * file name shows up as a difference. The frame test instead adds up spots and compares the sum
 * with the period's length.
 */
#include "playlists/reels.h"

#include <gtest/gtest.h>

#include "media/madewith.h"
#include "media/probe.h"

using namespace playlists;

namespace {

using strings = std::vector<std::string>;

// Joins the arguments with single spaces for comparing and for readable failures. The borders
// between arguments are lost, so an argument with a space in it looks like two.
std::string joined(const strings& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

PlaylistScreen screen(std::string name, int64_t w, int64_t h, double fps) { return {std::move(name), w, h, fps}; }

PlaylistPeriod period(std::string name, int spots) {
  PlaylistPeriod q;
  // The ID is copied before the name is moved away on the next line; the other order would leave
  // it with a moved-from string.
  q.ID = name;
  q.Name = std::move(name);
  // Spots run back to back, ten seconds each, at 0, 10, 20 and so on.
  for (int i = 0; i < spots; ++i) q.Spots.push_back({.At = 10.0 * i, .Seconds = 10, .Name = "Spot"});
  return q;
}

playlistPlan planOf(std::vector<PlaylistScreen> screens, std::vector<PlaylistPeriod> periods) {
  playlistPlan p;
  // Name and date make up the "Derby 2026-03-14" that starts each expected file name.
  p.Playlist.Match = {.Name = "Derby", .Date = "2026-03-14"};
  p.Playlist.Screens = std::move(screens);
  p.Playlist.Periods = std::move(periods);
  return p;
}

TEST(PlanReels, GroupsBySizeAndRateAndNamesFilesApart) {
  // Each entry tests a rule: "Off" has no width and is dropped, "South" has rate 0, which counts
  // as 50, and so joins "North", and "Slow" shares their size but not their rate. "Break" has no
  // spots and gets no files, and "1st-half" reads like "1st half" once made safe for a file name.
  auto plan = planOf({screen("North", 1920, 64, 50), screen("Off", 0, 64, 50), screen("South", 1920, 64, 0),
                      screen("Wide", 3840, 64, 25), screen("Slow", 1920, 64, 25)},
                     {period("1st half", 2), period("Break", 0), period("1st-half", 1)});
  auto reels = planReels(plan, "/d", "hap+mov+mp4");
  ASSERT_TRUE(reels) << reels.error().message;
  strings got;
  for (const auto& r : *reels)
    got.push_back(fmt::format("{} {}x{}@{} [{}] {} | {} | {}", r.period.Name, r.size.W, r.size.H, r.fps,
                              fmt::join(r.screens, ","), r.outs.H264, r.outs.MP4, r.outs.HAP));
  strings want = {
      "1st half 1920x64@50 [North,South] /d/Derby 2026-03-14_1st half_1920x64.mov | "
      "/d/Derby 2026-03-14_1st half_1920x64.mp4 | /d/Derby 2026-03-14_1st half_1920x64_HAP.mov",
      "1st half 3840x64@25 [Wide] /d/Derby 2026-03-14_1st half_3840x64.mov | "
      "/d/Derby 2026-03-14_1st half_3840x64.mp4 | /d/Derby 2026-03-14_1st half_3840x64_HAP.mov",
      // The same size at another rate gets the rate in its name.
      "1st half 1920x64@25 [Slow] /d/Derby 2026-03-14_1st half_1920x64_25fps.mov | "
      "/d/Derby 2026-03-14_1st half_1920x64_25fps.mp4 | /d/Derby 2026-03-14_1st half_1920x64_25fps_HAP.mov",
  };
  // Must hold before the next line takes three entries from the front. In all there are six: two
  // periods with spots times three groups.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(strings(got.begin(), got.begin() + 3), want);
  // A period whose safe name matches an earlier one is kept apart too.
  ASSERT_EQ(got.size(), 6u);
  std::set<std::string> files;
  // Goes through every output of every reel, not just the three compared above, so a repeated path
  // anywhere in the plan fails with its name.
  for (const auto& r : *reels)
    for (const auto& f : r.outs.list()) EXPECT_TRUE(files.insert(f).second) << f;
}

TEST(PlanReels, Refusals) {
  // The first two rows leave no usable screen and no booked spot. In the third, 1922 and 66 both
  // leave 2 when divided by 4, and as both screens share one size the message names them together.
  struct row {
    playlistPlan plan;
    std::string format, want;
  } rows[] = {
      {planOf({screen("A", 0, 64, 50)}, {period("P", 1)}), "mp4", "the playlist has no screens: pick the venue first"},
      {planOf({screen("A", 1920, 64, 50)}, {period("P", 0)}), "mp4",
       "no period has any spots yet: book some spots first"},
      {planOf({screen("A", 1922, 66, 50), screen("B", 1922, 66, 50)}, {period("P", 1)}), "hap",
       "A, B is 1922 × 66, and HAP needs a width and height that divide by 4. Tick MP4, MOV or ProRes as well"},
  };
  for (const auto& r : rows) {
    auto got = planReels(r.plan, "/d", r.format);
    ASSERT_FALSE(got) << r.want;
    EXPECT_EQ(got.error().message, r.want);
  }
  // An unreadable format makes MP4 alone.
  auto mp4 = planReels(planOf({screen("A", 1920, 64, 50)}, {period("P", 1)}), "/d", "gif");
  // Stops here if the plan failed, as the next line reads its first reel.
  ASSERT_TRUE(mp4);
  EXPECT_EQ(mp4->front().outs.list(), strings{"/d/Derby 2026-03-14_P_1920x64.mp4"});
}

TEST(SpotFile, FirstScreenOfTheReelWithAVideo) {
  reelOut r;
  r.screens = {"North", "South"};
  PlaylistSpot s;
  // "North" comes first in the reel but holds only blanks, so "South" wins, with its spaces
  // trimmed. "East" isn't in the reel, so its video must never be picked, even when it is the only
  // one, as below.
  s.Files = {{"North", "  "}, {"South", " /v/b.mp4 "}, {"East", "/v/c.mp4"}};
  EXPECT_EQ(spotFile(r, s), "/v/b.mp4");
  s.Files = {{"East", "/v/c.mp4"}};
  EXPECT_EQ(spotFile(r, s), "");
}

TEST(SegmentArgs, Table) {
  media::VideoInfo loud{.Path = "/v/a.mp4", .HasAudio = true};
  // The quote in the path must reach ffmpeg as it stands: arguments are passed as a list, so no
  // shell quoting belongs in them.
  media::VideoInfo silent{.Path = "/v/it's.mov"};
  // The {} takes the keyframe distance, which is 50 for the 50 fps rows. As this is a string built
  // at run time, fmt needs fmt::runtime to accept it as a format.
  const std::string h264 =
      "-c:v libx264 -profile:v main -preset slow -b:v 10000k -maxrate 10000k -bufsize 20000k -g {} -bf 2 "
      "-color_primaries smpte170m -color_trc smpte170m -colorspace smpte170m -color_range tv";
  const std::string hapFilter =
      "scale=in_color_matrix=bt601:in_range=tv:flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,format=rgba";
  const std::string pad = "-af aresample=async=1:first_pts=0,apad";
  const std::string pcm = "-c:a pcm_s24le -ar 48000 -ac 2";
  // The lengths follow from n / fps: 375 / 50 = 7.500000 and 300 / 29.97 = 10.010010. The row
  // without sound has the extra silent input, maps 1:a and carries neither the padding filter nor
  // a frame limit. The last row has one input but two complete sets of output options.
  struct row {
    const char* name;
    media::VideoInfo src;
    int64_t n;
    double fps;
    strings kinds, paths;
    std::string want;
  } rows[] = {
      {"7.5 s at 50 fps",
       loud,
       375,
       50,
       {"h264"},
       {"/t/s0.mov"},
       "-hide_banner -nostdin -y -progress pipe:1 -nostats -stream_loop -1 -i file:/v/a.mp4 "
       "-filter_complex [0:v]fps=50,scale=1920:64,setsar=1[pre];[pre]format=yuv420p[o0] "
       "-map [o0] -map 0:a:0 " +
           pad + " " + fmt::format(fmt::runtime(h264), 50) + " " + pcm + " -frames:v 375 -t 7.500000 file:/t/s0.mov"},
      {"29.97 without sound",
       silent,
       300,
       29.97,
       {"prores"},
       {"/t/s1.mov"},
       "-hide_banner -nostdin -y -progress pipe:1 -nostats -stream_loop -1 -i file:/v/it's.mov "
       "-f lavfi -i anullsrc=r=48000:cl=stereo "
       "-filter_complex [0:v]fps=30000/1001,scale=1920:64,setsar=1[pre];[pre]format=yuv422p10le[o0] "
       "-map [o0] -map 1:a -c:v prores_ks -profile:v 3 -vendor apl0 -pix_fmt yuv422p10le "
       "-color_primaries smpte170m -color_trc smpte170m -colorspace smpte170m -color_range tv " +
           pcm + " -t 10.010010 file:/t/s1.mov"},
      {"h264 and hap from one decode",
       loud,
       375,
       50,
       {"h264", "hap"},
       {"/t/s2-h264.mov", "/t/s3-hap.mov"},
       "-hide_banner -nostdin -y -progress pipe:1 -nostats -stream_loop -1 -i file:/v/a.mp4 "
       "-filter_complex [0:v]fps=50,scale=1920:64,setsar=1[pre];[pre]split=2[s0][s1];[s0]format=yuv420p[o0];[s1]" +
           hapFilter + "[o1] -map [o0] -map 0:a:0 " + pad + " " + fmt::format(fmt::runtime(h264), 50) + " " + pcm +
           " -frames:v 375 -t 7.500000 file:/t/s2-h264.mov -map [o1] -map 0:a:0 " + pad +
           " -c:v hap -format hap -chunks 4 -compressor snappy " + pcm +
           " -frames:v 375 -t 7.500000 file:/t/s3-hap.mov"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(joined(segmentArgs(r.src, r.n, {1920, 64}, r.kinds, r.fps, r.paths)), r.want) << r.name;
}

TEST(SpotFrames, SpotsAddUpToTheirPeriodOnTheFrameGrid) {
  // Each total is the rounded length of the whole run: 8 × 15 s × 29.97 = 3596.4, so 3596, where
  // rounding each spot by itself would give 3600. In the last row a spot is a quarter of a frame,
  // so the minimum of one frame decides.
  struct row {
    double fps, seconds;
    int spots;
    int64_t total;
  } rows[] = {
      {29.97, 15, 8, 3596},     // not 8 × 450
      {29.97, 15, 180, 80919},  // a 45-minute half
      {50, 7.5, 4, 1500},
      {25, 0.01, 3, 3},  // a spot shorter than a frame still gets one
  };
  for (const auto& r : rows) {
    int64_t total = 0;
    for (int k = 0; k < r.spots; ++k) {
      PlaylistSpot s{.At = r.seconds * k, .Seconds = r.seconds};
      const int64_t n = spotFrames(s, r.fps);
      // The frames so far must equal the spot's rounded start, so no spot drifts. Spots shorter
      // than a frame are left out, because the minimum of one frame pushes the total ahead of the
      // clock.
      if (r.seconds * r.fps >= 1) { EXPECT_EQ(total, std::llround(s.At * r.fps)) << "spot " << k << " starts late"; }
      total += n;
    }
    EXPECT_EQ(total, r.total) << r.fps << " × " << r.spots;
  }
}

TEST(ConcatList, QuotesEveryPathAsGiven) {
  // The second path holds both special cases: the quote is closed, escaped and reopened, while the
  // backslash passes through unchanged.
  EXPECT_EQ(concatList({"/t/seg0-h264.mov", "/t/it's\\a.mov"}),
            "ffconcat version 1.0\nfile '/t/seg0-h264.mov'\nfile '/t/it'\\''s\\a.mov'\n");
}

TEST(JoinArgs, CopyWithSoundBrandAndComment) {
  const std::string head =
      "-hide_banner -nostdin -y -progress pipe:1 -nostats -f concat -safe 0 -protocol_whitelist file,pipe "
      "-i file:/t/join-0-h264.txt -map 0:v:0 -map 0:a:0? -c:v copy ";
  const std::string tail =
      "-metadata comment=" + media::madeWithComment() + " -metadata creation_time=now -movflags +faststart ";
  const std::string aac = "-c:a aac -b:a 320k -ar 48000 -ac 2 ";
  // The rows cover the choice of sound and brand: an upper-case ".MP4" still gets the brand,
  // ".mp4" in the middle of a path doesn't, and only prores keeps PCM sound.
  struct row {
    std::string out, kind, want;
  } rows[] = {
      {"/o/a.MP4", "h264", head + aac + tail + "-brand mp42 file:/o/a.MP4"},
      {"/o/a.mov", "h264", head + aac + tail + "file:/o/a.mov"},
      {"/o/x.mp4\\a_HAP.mov", "hap", head + aac + tail + "file:/o/x.mp4\\a_HAP.mov"},
      {"/o/a_ProRes.mov", "prores", head + "-c:a pcm_s24le " + tail + "file:/o/a_ProRes.mov"},
  };
  for (const auto& r : rows) EXPECT_EQ(joined(joinArgs("/t/join-0-h264.txt", r.out, r.kind)), r.want) << r.out;
}

}  // namespace
