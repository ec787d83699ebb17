/*
 * Checks clip preparation without running ffmpeg: graphs and argument lists are compared as text,
 * so a change to a filter, a label or the order of options shows up here at once. The graph and
 * argument cases run on made-up probe results and need no files. The key and cache cases write
 * real files, because a key takes in file sizes and times and a cached clip is a pair of files on
 * disk; they work inside the user folders that testing::userDirs sets up.
 */
#include "playout/prep.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "playout/test_util.h"

namespace playout {
namespace {

namespace stdfs = std::filesystem;

// Makes an input as if it had been probed. The path is copied into the info first, so moving it
// into the result afterwards leaves both filled.
prepInput input(std::string path, int64_t w, int64_t h, double d = 10) {
  media::VideoInfo v;
  v.Path = path;
  v.Width = w;
  v.Height = h;
  v.Duration = d;
  return {std::move(path), v};
}

// Ribbon values are given in the order name, width, height, column, line, off; the last three may
// be left out.
PlayShow showOf(std::vector<PlayRibbon> ribbons, int64_t w = 1920, int64_t h = 1080, double fps = 50) {
  PlayShow s;
  s.Ribbons = std::move(ribbons);
  s.Output = {.W = w, .H = h, .FPS = fps};
  return s;
}

// The use list keeps one entry per ribbon, also for those without an input, so that its index is
// the ribbon's index. A and B name the same file once the spaces are trimmed and share input 0; C
// is off and D holds only a tab, so both get -1; E gets index 1, the next free one.
TEST(ClipInputs, SharedTrimmedAndOff) {
  PlayShow s = showOf({{"A", 10, 10}, {"B", 10, 10}, {"C", 10, 10, 0, 0, true}, {"D", 10, 10}, {"E", 10, 10}});
  PlayClip c{.Files = {{"A", " /v/a.mp4 "}, {"B", "/v/a.mp4"}, {"C", "/v/c.mp4"}, {"D", "\t"}, {"E", "/v/e.mp4"}}};
  clipUse u = clipInputs(s, c);
  EXPECT_EQ(u.inputs, (std::vector<std::string>{"/v/a.mp4", "/v/e.mp4"}));
  EXPECT_EQ(u.use, (std::vector<int64_t>{0, 0, -1, -1, 1}));
  EXPECT_TRUE(clipInputs(s, PlayClip{.Files = {{"C", "/v/c.mp4"}}}).inputs.empty());  // only on an off ribbon
}

// A shared input is read once and split per ribbon, then each ribbon is split again per row. The
// overlays form a chain: b0 is the canvas, and each oN is the picture that the next overlay draws
// on.
TEST(PlayGraph, TwoRibbonsShareAnInput) {
  PlayShow s = showOf({{"A", 1920, 40}, {"B", 1920, 40, 0, 40}});
  EXPECT_EQ(playGraph({input("a", 1920, 40)}, {0, 0}, 10, s),
            "color=c=black:s=1920x1080:r=50:d=10,format=yuv444p[b0]"
            ";[0:v]fps=50,setpts=PTS-STARTPTS,setsar=1,format=yuv444p,split=2[r0][r1]"
            ";[r0]split=1[r0k0]"
            ";[r0k0]crop=1920:40:0:0:exact=1[c0k0];[b0][c0k0]overlay=x=0:y=0:eof_action=pass:format=yuv444[o1]"
            ";[r1]split=1[r1k0]"
            ";[r1k0]crop=1920:40:0:0:exact=1[c1k0];[o1][c1k0]overlay=x=0:y=40:eof_action=pass:format=yuv444[o2]"
            ";[o2]format=yuv420p[v]");
}

TEST(PlayGraph, ScaledMultiRowRibbon) {
  // 7168 wide from column 100 of 1920: rows of 1820, 1920, 1920 and 1508.
  PlayShow s = showOf({{"Off", 100, 40, 0, 0, true}, {"Fascia", 7168, 80, 100, 0}}, 1920, 1080, 29.97);
  // Labels carry the ribbon's index in the show, so the first used ribbon here is r1, not r0.
  // Scaling to 7168 × 80 comes before the split into rows, so crop offsets count in ribbon
  // columns: 0, 1820, 3740 and 5660, where 5660 + 1508 = 7168. Each row lies one ribbon height
  // lower, and only the first keeps the start column of 100. The rate 29.97 becomes the exact
  // fraction 30000/1001, and the length is rounded to 12.346.
  EXPECT_EQ(playGraph({input("f", 3840, 40, 12.3456)}, {-1, 0}, 12.3456, s),
            "color=c=black:s=1920x1080:r=30000/1001:d=12.346,format=yuv444p[b0]"
            ";[0:v]fps=30000/1001,setpts=PTS-STARTPTS,setsar=1,format=yuv444p,split=1[r1]"
            ";[r1]scale=7168:80:flags=bicubic,setsar=1[z1]"
            ";[z1]split=4[r1k0][r1k1][r1k2][r1k3]"
            ";[r1k0]crop=1820:80:0:0:exact=1[c1k0];[b0][c1k0]overlay=x=100:y=0:eof_action=pass:format=yuv444[o1]"
            ";[r1k1]crop=1920:80:1820:0:exact=1[c1k1];[o1][c1k1]overlay=x=0:y=80:eof_action=pass:format=yuv444[o2]"
            ";[r1k2]crop=1920:80:3740:0:exact=1[c1k2];[o2][c1k2]overlay=x=0:y=160:eof_action=pass:format=yuv444[o3]"
            ";[r1k3]crop=1508:80:5660:0:exact=1[c1k3];[o3][c1k3]overlay=x=0:y=240:eof_action=pass:format=yuv444[o4]"
            ";[o4]format=yuv420p[v]");
  // The right size is not scaled.
  EXPECT_EQ(playGraph({input("f", 7168, 80)}, {-1, 0}, 10, s).find("scale="), std::string::npos);
}

// With no ribbon in use the canvas goes straight to the last format step, so the graph still ends
// in [v], the label that prepArgs maps. A rate of 0 gives 50.
TEST(PlayGraph, NothingOverlaid) {
  EXPECT_EQ(playGraph({}, {-1}, 5, showOf({{"A", 10, 10}}, 640, 360, 0)),
            "color=c=black:s=640x360:r=50:d=5,format=yuv444p[b0];[b0]format=yuv420p[v]");
}

TEST(PrepArgs, Whole) {
  PlayShow s = showOf({{"A", 1920, 40}}, 1920, 1080, 0);
  // The second input has no ribbon here and is still listed, since the graph names inputs by their
  // position.
  auto args =
      prepArgs({input("file:/v/a.mp4", 1920, 40), input("file:/v/b.mp4", 1920, 40)}, {0}, 15, s, "file:/c/k.part.mp4");
  // The loop option belongs to the input after it, so it is repeated before each -i. Looping with
  // -1 has no end of its own; -t 15 is what ends the output. The expected graph is built from
  // inputs with other paths, which works because paths don't enter the graph.
  std::vector<std::string> want{"-hide_banner",
                                "-nostdin",
                                "-y",
                                "-progress",
                                "pipe:1",
                                "-nostats",
                                "-stream_loop",
                                "-1",
                                "-i",
                                "file:/v/a.mp4",
                                "-stream_loop",
                                "-1",
                                "-i",
                                "file:/v/b.mp4",
                                "-filter_complex",
                                playGraph({input("a", 1920, 40), input("b", 1920, 40)}, {0}, 15, s),
                                "-map",
                                "[v]",
                                "-an",
                                "-t",
                                "15",
                                "-r",
                                "50",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "veryfast",
                                "-crf",
                                "12",
                                "-profile:v",
                                "high",
                                "-g",
                                "50",
                                "-bf",
                                "0",
                                "-color_primaries",
                                "smpte170m",
                                "-color_trc",
                                "smpte170m",
                                "-colorspace",
                                "smpte170m",
                                "-color_range",
                                "tv",
                                "-movflags",
                                "+faststart",
                                "file:/c/k.part.mp4"};
  EXPECT_EQ(args, want);
  s.Output.FPS = 59.94;
  args = prepArgs({}, {-1}, 2.5, s, "o");
  // Gives the argument that follows a flag. The flag must be present and not the last one. It
  // reads args by reference, so it sees the list assigned just above.
  auto after = [&](const std::string& flag) { return *(std::find(args.begin(), args.end(), flag) + 1); };
  EXPECT_EQ(after("-g"), "60");  // the rate rounded
  EXPECT_EQ(after("-r"), "60000/1001");
  EXPECT_EQ(after("-t"), "2.5");
}

// A key must stay the same when only playback settings change, or finished videos would be encoded
// again, and must change with anything that alters the picture.
TEST(PrepKey, WhatChangesIt) {
  testing::userDirs dirs;
  std::string file = (dirs.dir() / "a.mp4").string();
  ASSERT_TRUE(core::fs::atomicWrite(file, "x"));
  PlayShow s = showOf({{"A", 1920, 40}, {"B", 1920, 40, 0, 40, true}});
  PlayClip c{.ID = "a", .Name = "A", .Files = {{"A", file}}};
  const std::string key = prepKey(s, c);
  EXPECT_EQ(key.size(), 24u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

  PlayShow same = s;
  same.Output.Fade = 2;
  same.Output.NDIName = "LED";
  same.Output.SyphonFlip = true;
  PlayClip renamed = c;
  renamed.Name = "Other";
  renamed.Mode = "hold";
  EXPECT_EQ(prepKey(same, renamed), key);
  same.Output.FPS = 0;  // 0 stands for 50
  EXPECT_EQ(prepKey(same, c), key);
  same.Output.RowW = 5000;  // above the width: the width
  EXPECT_EQ(prepKey(same, c), key);

  // Edits copies of the show and the clip, so the edits don't add up and each check tests one
  // change alone.
  auto changed = [&](auto edit) {
    PlayShow t = s;
    PlayClip d = c;
    edit(t, d);
    return prepKey(t, d) != key;
  };
  EXPECT_TRUE(changed([](PlayShow& t, PlayClip&) { t.Ribbons[1].Name = "C"; }));  // an off ribbon
  EXPECT_TRUE(changed([](PlayShow& t, PlayClip&) { t.Ribbons[1].Off = false; }));
  EXPECT_TRUE(changed([](PlayShow& t, PlayClip&) { t.Output.RowW = 960; }));
  EXPECT_TRUE(changed([](PlayShow& t, PlayClip&) { t.Output.FPS = 25; }));
  EXPECT_TRUE(changed([](PlayShow& t, PlayClip&) { t.Output.H = 720; }));
  // No file exists at this path; a key is still returned, and it differs.
  EXPECT_TRUE(changed([&](PlayShow&, PlayClip& d) { d.Files["A"] = file + ".other"; }));

  // The first entry leaves the access time alone, the second sets the modification time. Path and
  // size stay as they were, so the time alone must change the key.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_NE(prepKey(s, c), key);
}

TEST(PlayCache, SideFileAndCleaner) {
  testing::userDirs dirs;
  auto cache = playCacheDir();
  ASSERT_TRUE(cache);
  EXPECT_EQ(*cache, dirs.cacheDir());
  stdfs::create_directories(*cache);
  const std::string k = "0123456789abcdef01234567";
  ASSERT_TRUE(core::fs::atomicWrite(*cache / (k + ".json"), R"({"duration":12.5,"note":"n"})"));
  // The side file is written before the video gets its final name, so a side file alone doesn't
  // count as a cached clip.
  EXPECT_FALSE(cachedClip(*cache, k));  // no video yet
  ASSERT_TRUE(core::fs::atomicWrite(*cache / (k + ".mp4"), "v"));
  auto m = cachedClip(*cache, k);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Duration, 12.5);
  EXPECT_EQ(m->Note, "n");
  // Broken JSON, a length of 0 and a missing length are all refused.
  for (std::string bad : {"{", R"({"duration":0})", R"({"note":"x"})"}) {
    ASSERT_TRUE(core::fs::atomicWrite(*cache / "b.json", bad));
    EXPECT_FALSE(readPrepMeta(*cache / "b.json")) << bad;
  }

  // 31 days old goes, 29 days old stays.
  auto age = [&](const std::string& name, int days) {
    // Writing sets the time to now, so the file is dated back only afterwards.
    ASSERT_TRUE(core::fs::atomicWrite(*cache / name, "x"));
    stdfs::last_write_time(*cache / name, stdfs::file_time_type::clock::now() - std::chrono::hours(24 * days));
  };
  age("old.mp4", 31);
  age("recent.mp4", 29);
  cleanPlayCache();
  EXPECT_FALSE(stdfs::exists(*cache / "old.mp4"));
  EXPECT_TRUE(stdfs::exists(*cache / "recent.mp4"));
  EXPECT_TRUE(stdfs::exists(*cache / (k + ".mp4")));
}

}  // namespace
}  // namespace playout
