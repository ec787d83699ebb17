/*
 * Checks the ffmpeg arguments as lists of strings, without encoding anything. The sound plan from
 * prepareAudio feeds EncodeArgs, which adds the filter graph and the outputArgs of each file; the
 * tests take the whole command first and then its parts. Order matters in these lists, because
 * ffmpeg applies options to the next file named, so whole lists or fixed slices are compared where
 * position counts. The timecode cases do write a real temporary file, which the test has to clean
 * up.
 */
#include "media/encode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "media/madewith.h"
#include "media/test_util.h"
#include "media/tile.h"

using namespace media;
namespace mt = media::testing;
using Args = std::vector<std::string>;

namespace {

// Length, rate and timecode stay at their defaults, so a test sets just what it is about.
screens::Options opts(std::string format) {
  screens::Options o;
  o.Fit = "center";
  o.Content = "static";
  o.Format = std::move(format);
  return o;
}

// Nothing is checked: from + n must not exceed the size of a. slice(v, 6, 8) gives the elements 6
// to 13.
Args slice(const Args& a, size_t from, size_t n) { return Args(a.begin() + from, a.begin() + from + n); }

// Where a value sits in an argument list, or -1.
ptrdiff_t indexOf(const Args& a, const std::string& v) {
  auto it = std::find(a.begin(), a.end(), v);
  // With -1, a lookup of the form a[indexOf(a, "-t") + 1] lands on element 0 when the option is
  // missing. The comparison then fails without reading outside the list.
  return it == a.end() ? -1 : it - a.begin();
}

}  // namespace

TEST(EncodeArgs, WorkedExample) {
  VideoInfo src{.Path = "/clips/src.mp4", .Width = 1920, .Height = 1080, .FPS = 25, .Duration = 10, .HasAudio = true};
  screens::Options o = opts("mov+hap");
  screens::Outputs files{.H264 = "/out/a.mov", .HAP = "/out/a_HAP.mov"};
  // Two files are planned, so the plan holds two maps. Without timecode both name the source's
  // sound directly and no audio filter is needed.
  auto audio = prepareAudio(src, 2, 25, o);
  ASSERT_TRUE(audio);
  Args a = EncodeArgs(src, {1000, 80}, *audio, o, files);
  const std::string comment = "comment=" + madeWithComment();
  Args mark{"-metadata", comment, "-metadata", "creation_time=now", "-movflags", "+faststart"};
  Args h264 = videoCodecArgs(25, o);
  screens::Options at25 = o;  // the picture is made at the rate the job reports, the source's here
  at25.FPS = 25;
  // The source is opened twice: the sound is mapped from input 1, the place that prepareAudio's
  // input takes. The graph splits the finished picture once per file, and [v] and [h] name the
  // ends of the branches. apad makes the sound endless, so that -shortest stops at the end of the
  // picture.
  Args want{"-hide_banner",
            "-nostdin",
            "-y",
            "-progress",
            "pipe:1",
            "-nostats",
            "-i",
            "file:/clips/src.mp4",
            "-i",
            "file:/clips/src.mp4",
            "-filter_complex",
            FilterGraph(src, {1000, 80}, at25) +
                ";[pre]split=2[s0][s1];[s0]format=yuv420p[v];[s1]scale=in_color_matrix=bt601:in_range=tv:"
                "flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,format=rgba[h]",
            "-map",
            "[v]",
            "-map",
            "1:a:0",
            "-af",
            "apad"};
  // The options of the first file end with its path. What follows belongs to the second file, so
  // metadata and flags have to be repeated there.
  want.insert(want.end(), h264.begin(), h264.end());
  want.insert(want.end(), {"-c:a", "aac", "-b:a", "320k", "-ar", "48000", "-ac", "2", "-shortest"});
  want.insert(want.end(), mark.begin(), mark.end());
  // HAP has no encoder delay to hold its sound back: it is cut at the source's end too.
  want.insert(want.end(), {"file:/out/a.mov",
                           "-map",
                           "[h]",
                           "-map",
                           "1:a:0",
                           "-af",
                           "apad",
                           "-c:v",
                           "hap",
                           "-format",
                           "hap",
                           "-chunks",
                           "4",
                           "-compressor",
                           "snappy",
                           "-c:a",
                           "aac",
                           "-b:a",
                           "320k",
                           "-ar",
                           "48000",
                           "-ac",
                           "2",
                           "-t",
                           "10.000",
                           "-shortest"});
  want.insert(want.end(), mark.begin(), mark.end());
  want.push_back("file:/out/a_HAP.mov");
  EXPECT_EQ(a, want);
  // Pins the literal text. The list above takes the comment from madeWithComment() itself and
  // would follow any change to it.
  EXPECT_EQ(comment, "comment=Made with Lumastrider 1.29.0 (https://lumastrider.example)");
}

TEST(EncodeArgs, CodecAndOutputArgs) {
  screens::Options o = opts("mp4");
  Args v = videoCodecArgs(29.97, o);
  // Must stop here on a wrong size, as slice below doesn't check its range.
  ASSERT_EQ(v.size(), 24u);
  // The buffer is twice the bit rate, and the keyframe distance is the frame rate rounded to a
  // whole number, 29.97 to 30.
  EXPECT_EQ(slice(v, 6, 8), (Args{"-b:v", "10000k", "-maxrate", "10000k", "-bufsize", "20000k", "-g", "30"}));
  o.BitrateMbps = 2.5;
  // 2.5 Mbit/s becomes 2500k with a buffer of 5000k. A rate of 0 gives no keyframe distance of its
  // own, so 50 is used.
  EXPECT_EQ(slice(videoCodecArgs(0, o), 6, 8),
            (Args{"-b:v", "2500k", "-maxrate", "2500k", "-bufsize", "5000k", "-g", "50"}));

  Args mp4 = outputArgs("h264", "/o/clip.MP4", "[v]", "[aud0]", 25, "scale=10:10", o);
  EXPECT_EQ(slice(mp4, 0, 6), (Args{"-map", "[v]", "-map", "[aud0]", "-vf", "scale=10:10"}));  // no apad on a label
  // The brand follows the extension whatever its case, here ".MP4".
  EXPECT_EQ(slice(mp4, mp4.size() - 3, 3), (Args{"-brand", "mp42", "file:/o/clip.MP4"}));
  EXPECT_NE(indexOf(mp4, "-shortest"), -1);

  o.TC = true;
  o.TCStart = "10:00:00:12";
  o.Duration = 12.5;
  // The start counts 25 frames a second, so at 50 fps its frame number doubles: 12 / 25 s and 24 /
  // 50 s are both 0.48 s.
  Args hap = outputArgs("hap", "clip_HAP.MOV", "[h]", "1:a:0", 50, "", o);
  // Timecode turns the sound of a HAP file from AAC into PCM. An MP4 keeps AAC even then, and
  // ProRes has PCM with or without timecode, as the checks below show.
  EXPECT_EQ(hap[indexOf(hap, "-c:a") + 1], "pcm_s24le");
  EXPECT_EQ(hap[indexOf(hap, "-timecode") + 1], "10:00:00:24");
  EXPECT_EQ(hap[indexOf(hap, "-t") + 1], "12.500");
  // The set length already ends the file through -t, so -shortest isn't needed.
  EXPECT_EQ(indexOf(hap, "-shortest"), -1);
  EXPECT_EQ(indexOf(hap, "-brand"), -1);
  EXPECT_EQ(indexOf(hap, "-color_primaries"), -1);  // HAP carries no colour tags
  Args tcMP4 = outputArgs("h264", "clip.mp4", "[v]", "[aud0]", 25, "", o);
  EXPECT_EQ(tcMP4[indexOf(tcMP4, "-c:a") + 1], "aac");
  o.TC = false;
  Args prores = outputArgs("prores", "clip_ProRes.mov", "[p]", "1:a:0", 25, "", o);
  EXPECT_EQ(prores[indexOf(prores, "-c:a") + 1], "pcm_s24le");
  EXPECT_EQ(prores[indexOf(prores, "-profile:v") + 1], "3");
  o.TC = true;
  o.TCStart = "bad";
  // outputArgs has no way to report an error, so a start it can't read just leaves the option out.
  // prepareAudio is the one that refuses a bad start.
  EXPECT_EQ(indexOf(outputArgs("h264", "a.mov", "[v]", "[aud0]", 25, "", o), "-timecode"), -1);
}

TEST(EncodeArgs, Audio) {
  mt::TempDir dir;
  // Declared after dir, so it is destroyed first: TMPDIR is put back before the folder goes.
  mt::ScopedEnv tmpdir("TMPDIR", dir.path);
  // Counts the timecode files by prefix and extension; the condition adds 1 or 0 for each entry.
  auto temps = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      n += e.path().filename().string().starts_with("mosaicor-ltc-") && e.path().extension() == ".pcm";
    return n;
  };

  VideoInfo silent{.Path = "/c/s.mov", .Duration = 10};
  auto a = prepareAudio(silent, 2, 25, opts("mp4"));
  ASSERT_TRUE(a);
  // Generated silence takes the place of the source as input 1, so the maps are the same as for a
  // source with sound.
  EXPECT_EQ(a->inputs, (Args{"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"}));
  EXPECT_EQ(a->maps, (Args{"1:a:0", "1:a:0"}));
  EXPECT_TRUE(a->graph.empty());
  EXPECT_TRUE(a->temp.empty());

  VideoInfo mono{.Path = "/c/m.mov", .Duration = 10, .HasAudio = true, .Mono = true};
  screens::Options o = opts("mov+hap+prores");
  o.TC = true;
  o.Duration = 12.5;
  a = prepareAudio(mono, 3, 25, o);
  ASSERT_TRUE(a) << a.error().message;
  EXPECT_EQ(slice(a->inputs, 0, 4), (Args{"-stream_loop", "-1", "-i", "file:/c/m.mov"}));
  EXPECT_EQ(slice(a->inputs, 4, 8), (Args{"-f", "s16le", "-ar", "48000", "-ac", "1", "-i", "file:" + a->temp}));
  // The programme goes left and the timecode right. amerge ends with its shorter input, so the
  // programme is padded and the finite signal sets the end. A filter output can be used once,
  // hence asplit for three files.
  EXPECT_EQ(a->graph,
            "[1:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=mono,apad[progL];[2:a:0]aresample=48000,"
            "aformat=sample_fmts=fltp:channel_layouts=mono[ltcR];[progL][ltcR]amerge=inputs=2,asetpts=N/SR/"
            "TB,asplit=3[aud0][aud1]"
            "[aud2]");
  EXPECT_EQ(a->maps, (Args{"[aud0]", "[aud1]", "[aud2]"}));
  // 13.5 s of signal at 25 fps: 339 frames of 1920 samples.
  EXPECT_EQ(std::filesystem::file_size(a->temp), 339u * 1920 * 2);
  EXPECT_EQ(temps(), 1u);
  // The file has to stay while ffmpeg reads it, so removing it is left to the caller.
  a->cleanup();
  EXPECT_EQ(temps(), 0u);

  o.Duration = 0;
  a = prepareAudio(silent, 1, 25, o);
  ASSERT_TRUE(a);
  // Stereo is mixed down with half of each channel, so the sum can't exceed full scale.
  EXPECT_TRUE(a->graph.starts_with(
      "[1:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,pan=mono|c0=0.5*c0+0.5*c1,apad[progL];"))
      << a->graph;
  // With a single file there is nothing to split, and amerge feeds [aud0] directly.
  EXPECT_TRUE(a->graph.ends_with("amerge=inputs=2,asetpts=N/SR/TB[aud0]"));
  EXPECT_EQ(a->maps, (Args{"[aud0]"}));
  a->cleanup();

  o.TCStart = "25:00:00:00";
  a = prepareAudio(silent, 1, 25, o);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message, "timecode \"25:00:00:00\" is out of range");
  // A refused start leaves no file behind, so the caller has nothing to clean up after an error.
  EXPECT_EQ(temps(), 0u);
}

TEST(EncodeArgs, OutputFiles) {
  screens::Options o = opts("mp4");
  EXPECT_EQ(OutputFiles("clips/goal.mp4", {13408, 80}, o).H264, "clips/goal_13408x80.mp4");
  // With both H.264 types asked for, the MP4 comes first in list(). Only the last extension is
  // dropped from the source's name, so "my.clip" stays whole. HAP and ProRes are MOV files too and
  // need their endings to keep the names apart.
  o.Format = "mov+mp4+hap+prores";
  o.Suffix = "_TC";
  auto f = OutputFiles("/c/my.clip.mov", {200, 40}, o);
  EXPECT_EQ(f.list(), (Args{"/c/my.clip_200x40_TC.mp4", "/c/my.clip_200x40_TC.mov", "/c/my.clip_200x40_TC_HAP.mov",
                            "/c/my.clip_200x40_TC_ProRes.mov"}));
}
