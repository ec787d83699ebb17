/*
 * Builds the ffmpeg command that encodes one source into up to three files in a single run, and
 * runs it. Encode first prepares the sound, which may create a temporary timecode file; EncodeArgs
 * then joins the inputs, one filter graph and a set of output options per file; last, the finished
 * H.264 file is copied to MP4 if one is named. Graph branches, audio maps and outputs share the
 * order H.264, HAP, ProRes. The rate from encodeRate goes into the graph, the keyframe interval
 * and the timecode, so that these agree.
 */
#include "media/encode.h"

#include <cmath>
#include <filesystem>

#include "core/text.h"
#include "media/ffmpeg_args.h"
#include "media/ltc.h"
#include "media/madewith.h"
#include "media/tile.h"

namespace media {

namespace {

bool hasExt(const std::string& path, std::string_view ext) {
  // Only the path is lowered, so ext must be given in lower case: ".mov" matches "CLIP.MOV".
  return path.size() >= ext.size() && core::asciiLower(path.substr(path.size() - ext.size())) == ext;
}

}  // namespace

std::vector<std::string> videoCodecArgs(double r, const screens::Options& opt) {
  // 10 Mbit/s gives 10000k as both target and peak, with a 20000k buffer, which is two seconds of
  // video. The keyframe interval is about one second: 29.97 frames a second rounds to 30.
  const double b = opt.BitrateMbps > 0 ? opt.BitrateMbps : 10;
  const int64_t g = r > 0 ? static_cast<int64_t>(std::round(r)) : 50;
  const std::string v = fmt::format("{}k", static_cast<int64_t>(1000 * b));
  std::vector<std::string> a{"-c:v",       "libx264",
                             "-profile:v", "main",
                             "-preset",    "slow",
                             "-b:v",       v,
                             "-maxrate",   v,
                             "-bufsize",   fmt::format("{}k", static_cast<int64_t>(2000 * b)),
                             "-g",         std::to_string(g),
                             "-bf",        "2"};
  auto tags = bt601Tags();
  a.insert(a.end(), tags.begin(), tags.end());
  return a;
}

std::vector<std::string> proresCodecArgs() {
  std::vector<std::string> a{"-c:v", "prores_ks", "-profile:v", "3", "-vendor", "apl0", "-pix_fmt", "yuv422p10le"};
  auto tags = bt601Tags();
  a.insert(a.end(), tags.begin(), tags.end());
  return a;
}

std::string branchFormat(std::string_view kind) {
  // HAP is encoded from RGBA, so the colour matrix has to be applied here, reading the picture as
  // limited-range BT.601. The other kinds stay YUV, and an unknown kind is treated as H.264.
  if (kind == "hap")
    return "scale=in_color_matrix=bt601:in_range=tv:flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,"
           "format=rgba";
  if (kind == "prores") return fmt::format("format=yuv422p10le,{}", kProResParams);
  return "format=yuv420p";
}

std::vector<std::string> outputArgs(std::string_view kind, const std::string& path, const std::string& video,
                                    const std::string& audio, double r, const std::string& filter,
                                    const screens::Options& opt, double sourceLength) {
  std::vector<std::string> a{"-map", video, "-map", audio};
  // ffmpeg refuses -vf on a stream that comes out of -filter_complex, so EncodeArgs, whose
  // pictures are graph labels, passes an empty filter.
  if (!filter.empty()) a.insert(a.end(), {"-vf", filter});
  // A stream mapped straight from an input is padded with silence, so that a
  // sound shorter than the picture never cuts the picture under "-shortest".
  if (!audio.starts_with("[")) a.insert(a.end(), {"-af", "apad"});
  if (kind == "hap") {
    a.insert(a.end(), {"-c:v", "hap", "-format", "hap", "-chunks", "4", "-compressor", "snappy"});
  } else if (kind == "prores") {
    auto p = proresCodecArgs();
    a.insert(a.end(), p.begin(), p.end());
  } else {
    auto v = videoCodecArgs(r, opt);
    a.insert(a.end(), v.begin(), v.end());
  }
  // Uncompressed sound keeps the waveform of the timecode signal, which lossy AAC would alter.
  // With timecode, an H.264 or HAP file not named ".mov" still gets AAC.
  if (kind == "prores" || (opt.TC && hasExt(path, ".mov")))
    a.insert(a.end(), {"-c:a", "pcm_s24le", "-ar", "48000", "-ac", "2"});
  else a.insert(a.end(), {"-c:a", "aac", "-b:a", "320k", "-ar", "48000", "-ac", "2"});
  if (opt.TC) {
    if (std::string tc = tmcdTimecode(opt.TCStart, r); !tc.empty()) a.insert(a.end(), {"-timecode", tc});
  }
  if (opt.Duration > 0) {
    a.insert(a.end(), {"-t", fmt::format("{:.3f}", opt.Duration)});
  } else {
    // "-shortest" stops at a whole block of sound once the picture has ended; a HAP
    // or ProRes picture, with no encoder delay, ends early enough for that block to
    // run on a tenth of a second. The source's length cuts the sound where it ends.
    if ((kind == "hap" || kind == "prores") && sourceLength > 0)
      a.insert(a.end(), {"-t", fmt::format("{:.3f}", sourceLength)});
    // The padded sound has no end of its own, so without this option the picture's end would not
    // end the file.
    a.push_back("-shortest");
  }
  auto mark = madeWithArgs();
  a.insert(a.end(), mark.begin(), mark.end());
  if (hasExt(path, ".mp4")) a.insert(a.end(), {"-brand", "mp42"});
  // The path comes last because ffmpeg applies output options to the file name that follows them.
  a.push_back(ffmpegOutput(path));
  return a;
}

std::vector<std::string> EncodeArgs(const VideoInfo& src, const screens::Size& out, const audioSetup& audio,
                                    const screens::Options& opt, const screens::Outputs& files) {
  std::vector<std::string> a{"-hide_banner", "-nostdin", "-y", "-progress", "pipe:1", "-nostats"};
  // An input option, so it must stand before the -i it loops; the -t of each output ends the
  // endless picture.
  if (opt.Duration > 0) a.insert(a.end(), {"-stream_loop", "-1"});
  a.insert(a.end(), {"-i", ffmpegInput(src.Path)});
  a.insert(a.end(), audio.inputs.begin(), audio.inputs.end());

  std::vector<std::string> branches;
  // With no file named, the H.264 branch is still added, so the graph's [pre] label has a
  // consumer.
  if (!files.H264.empty() || (files.HAP.empty() && files.ProRes.empty()))
    branches.push_back(branchFormat("h264") + "[v]");
  if (!files.HAP.empty()) branches.push_back(branchFormat("hap") + "[h]");
  if (!files.ProRes.empty()) branches.push_back(branchFormat("prores") + "[p]");
  // The picture is made at the rate the job reports, also for a source of variable
  // rate whose nominal rate ffmpeg would otherwise keep.
  const double r = encodeRate(src, opt);
  screens::Options graphOpt = opt;
  graphOpt.FPS = r;
  std::string g = FilterGraph(src, out, graphOpt);
  if (branches.size() == 1) {
    g += ";[pre]" + branches[0];
  } else {
    // A label can be consumed only once, hence the split. H.264 with HAP gives
    // "[pre]split=2[s0][s1];[s0]…[v];[s1]…[h]".
    g += fmt::format(";[pre]split={}", branches.size());
    for (size_t i = 0; i < branches.size(); ++i) g += fmt::format("[s{}]", i);
    for (size_t i = 0; i < branches.size(); ++i) g += fmt::format(";[s{}]{}", i, branches[i]);
  }
  if (!audio.graph.empty()) g += ";" + audio.graph;
  a.insert(a.end(), {"-filter_complex", g});

  // With timecode the sound (and the signal) outlast the picture: bound the files
  // by the source's length when the job sets none.
  screens::Options fileOpt = opt;
  // Only the output options see this length; the looping of the input and the graph still follow
  // the job's own Duration.
  if (opt.TC && opt.Duration <= 0 && src.Duration > 0) fileOpt.Duration = src.Duration;
  // Advances only for named files, since audio.maps has one entry for each: with HAP and ProRes
  // alone, HAP takes entry 0 and ProRes entry 1. Audio prepared for fewer files makes at() throw.
  size_t next = 0;
  auto add = [&](std::string_view kind, const std::string& path, const char* label) {
    if (path.empty()) return;
    auto o = outputArgs(kind, path, label, audio.maps.at(next++), r, "", fileOpt, src.Duration);
    a.insert(a.end(), o.begin(), o.end());
  };
  add("h264", files.H264, "[v]");
  add("hap", files.HAP, "[h]");
  add("prores", files.ProRes, "[p]");
  return a;
}

core::Result<> Encode(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src, const screens::Size& out,
                      const ProgressFunc& progress, const screens::Options& opt, const screens::Outputs& files) {
  const double r = encodeRate(src, opt);
  // The MP4 is not counted, as it is copied from the H.264 file and needs no audio map.
  const int n = !files.H264.empty() + !files.HAP.empty() + !files.ProRes.empty();
  auto audio = prepareAudio(src, n, r, opt);
  if (!audio) return std::unexpected(audio.error());
  // Removes the temporary timecode file on every return below. It has to exist until ffmpeg has
  // finished reading it.
  struct Cleanup {
    const audioSetup& a;
    ~Cleanup() { a.cleanup(); }
  } cleanup{*audio};

  const double d = opt.Duration > 0 ? opt.Duration : src.Duration;
  if (auto e = runFFmpegFeed(stop, ffmpeg, EncodeArgs(src, out, *audio, opt, files), progress, nullptr, d); !e)
    return e;
  // Runs after the encode because it reads the completed H.264 file.
  if (!files.MP4.empty()) {
    if (auto e = copyAsMP4(stop, ffmpeg, src, files.H264, files.MP4, opt); !e) return e;
  }
  // Reached only when the copy has succeeded too; progress is called without a check, so it must
  // not be empty.
  progress(1);
  return {};
}

screens::Outputs OutputFiles(const std::string& src, const screens::Size& out, const screens::Options& opt) {
  const std::filesystem::path p(src);
  // "/a/clip.v2.mov" at 1920 × 1080 gives "clip.v2_1920x1080": only the last extension is dropped.
  const std::string stem = fmt::format("{}_{}x{}", p.stem().string(), out.W, out.H);
  return screens::outputsFor((p.parent_path() / stem).string(), opt);
}

}  // namespace media
