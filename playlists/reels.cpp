/*
 * Plans the running files of a playlist and builds the ffmpeg arguments that make them. planReels
 * groups the screens by size and rate and crosses those groups with the periods that have spots,
 * giving one reelOut each. For a reel, kindsOf lists the file types, spotFile picks each spot's
 * video and spotFrames its length. segmentArgs then renders a spot, and concatList and joinArgs
 * put the segments together. Nothing here runs ffmpeg or touches the disk.
 */
#include "playlists/reels.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "core/text.h"
#include "jobs/fulllength.h"
#include "media/encode.h"
#include "media/madewith.h"
#include "playlists/matchday.h"
#include "screens/safename.h"

namespace playlists {

namespace {

// A screen's rate; 0 or less counts as 50.
double rateOf(const PlaylistScreen& s) { return s.FPS > 0 ? s.FPS : 50; }

// Gives the last filter before the encoder, which sets the pixel format: RGBA for hap, 10-bit
// 4:2:2 for prores, and 8-bit 4:2:0 for any other kind.
std::string kindFilter(std::string_view kind) {
  if (kind == "hap")
    return "scale=in_color_matrix=bt601:in_range=tv:flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,"
           "format=rgba";
  if (kind == "prores") return "format=yuv422p10le";
  return "format=yuv420p";
}

std::vector<std::string> kindCodec(std::string_view kind, double fps) {
  if (kind == "hap") return {"-c:v", "hap", "-format", "hap", "-chunks", "4", "-compressor", "snappy"};
  if (kind == "prores") return media::proresCodecArgs();
  return media::videoCodecArgs(fps, {});
}

// Returns the first free stem (compared without letter case): the stem itself, then
// with the rate, then with the rate and a number.
std::string freeStem(std::set<std::string>& taken, const std::string& stem, double fps) {
  std::string rated = fmt::format("{}_{}fps", stem, core::fmtNum(fps));
  std::string s = stem;
  // The insert is both the test and the claim. If "a" is taken at 25 fps, the next tries are
  // "a_25fps", "a_25fps_2" and "a_25fps_3". The set holds lower-case names, while the returned
  // stem keeps its case.
  for (int i = 1; !taken.insert(core::asciiLower(s)).second; ++i) s = i == 1 ? rated : fmt::format("{}_{}", rated, i);
  return s;
}

}  // namespace

std::vector<reelKind> kindsOf(const reelOut& r) {
  std::vector<reelKind> out;
  if (!r.outs.H264.empty()) out.push_back({"h264", r.outs.H264});
  if (!r.outs.HAP.empty()) out.push_back({"hap", r.outs.HAP});
  if (!r.outs.ProRes.empty()) out.push_back({"prores", r.outs.ProRes});
  return out;
}

core::Result<std::vector<reelOut>> planReels(const playlistPlan& plan, const std::filesystem::path& folder,
                                             std::string_view format) {
  const Playlist& p = plan.Playlist;
  struct group {
    int64_t w, h;
    double fps;
    std::vector<std::string> names;
  };
  std::vector<group> groups;
  for (const auto& s : p.Screens) {
    // A screen without a size gets no file and doesn't count as a screen for the check below.
    if (s.W <= 0 || s.H <= 0) continue;
    double r = rateOf(s);
    // Rates must be exactly equal to share a group. New groups go at the end, which keeps the
    // order of first screens.
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const group& g) { return std::tie(g.w, g.h, g.fps) == std::tie(s.W, s.H, r); });
    if (g == groups.end()) g = groups.insert(groups.end(), group{s.W, s.H, r, {}});
    g->names.push_back(s.Name);
  }
  if (groups.empty()) return core::fail("the playlist has no screens: pick the venue first");

  std::string canon = screens::normFormat(format);
  if (canon.empty()) canon = "mp4";
  std::string t = title(p);
  // Shared by all periods and groups, so a clash is found across the whole plan and not just
  // within one period.
  std::set<std::string> taken;
  std::vector<reelOut> out;
  for (const auto& q : p.Periods) {
    if (q.Spots.empty()) continue;
    for (const auto& g : groups) {
      screens::Screen named;
      // One screen carrying all the group's names goes to batchFormat, so that a refusal can name
      // every screen concerned, as in "A, B is 1922 × 66".
      named.Screen = fmt::format("{}", fmt::join(g.names, ", "));
      named.W = g.w;
      named.H = g.h;
      auto chosen = jobs::batchFormat(canon, named);
      // One group that can't take the format fails the whole plan; no shorter list is returned.
      if (!chosen) return std::unexpected(chosen.error());
      reelOut r;
      r.period = q;
      r.size = {g.w, g.h};
      r.fps = g.fps;
      r.screens = g.names;
      r.format = screens::parseFormat(*chosen).value_or(screens::formatSet{.mp4 = true});
      std::string stem = fmt::format("{}_{}_{}x{}", t, screens::safeName(q.Name), g.w, g.h);
      screens::Options opt;
      opt.Format = *chosen;
      r.outs = screens::outputsFor((folder / freeStem(taken, stem, g.fps)).string(), opt);
      out.push_back(std::move(r));
    }
  }
  if (out.empty()) return core::fail("no period has any spots yet: book some spots first");
  return out;
}

std::string spotFile(const reelOut& r, const PlaylistSpot& s) {
  for (const auto& name : r.screens) {
    auto f = s.Files.find(name);
    if (f == s.Files.end()) continue;
    auto v = core::jsTrim(f->second);
    if (!v.empty()) return std::string(v);
  }
  return "";
}

int64_t spotFrames(const PlaylistSpot& s, double fps) {
  // Rounding both ends, not the length, stops errors from adding up. At 29.97 fps with 15 s spots,
  // the first gets 450 - 0 = 450 frames and the second 899 - 450 = 449.
  const int64_t n = std::llround((s.At + s.Seconds) * fps) - std::llround(s.At * fps);
  return std::max<int64_t>(1, n);
}

// kinds and paths run in parallel: paths[i] receives kinds[i], so paths needs at least as many
// entries. n and fps together set the length.
std::vector<std::string> segmentArgs(const media::VideoInfo& src, int64_t n, const screens::Size& size,
                                     const std::vector<std::string>& kinds, double fps,
                                     const std::vector<std::string>& paths) {
  const std::string D = fmt::format("{:.6f}", double(n) / fps);
  // The endless loop is an input option, so it must stand before -i. Only the limits on each
  // output bring the run to an end.
  std::vector<std::string> a{"-hide_banner", "-nostdin",     "-y", "-progress", "pipe:1",
                             "-nostats",     "-stream_loop", "-1", "-i",        media::ffmpegInput(src.Path)};
  std::string audio = "0:a:0";
  if (!src.HasAudio) {
    // The generated silence becomes the second input, which is why the sound is then mapped from
    // 1:a.
    a.insert(a.end(), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"});
    audio = "1:a";
  }
  std::string g = fmt::format("[0:v]fps={},scale={}:{},setsar=1[pre]", media::fmtFPS(fps), size.W, size.H);
  if (kinds.size() == 1) {
    g += ";[pre]" + kindFilter(kinds[0]) + "[o0]";
  } else {
    // A filter label can be read only once, so several kinds need a split, with one branch [s0],
    // [s1] and so on for each.
    g += fmt::format(";[pre]split={}", kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) g += fmt::format("[s{}]", i);
    for (size_t i = 0; i < kinds.size(); ++i) g += fmt::format(";[s{}]{}[o{}]", i, kindFilter(kinds[i]), i);
  }
  a.insert(a.end(), {"-filter_complex", g});
  // ffmpeg applies output options to the next output file named, so each kind's maps, codec and
  // limits must all come before its own path.
  for (size_t i = 0; i < kinds.size(); ++i) {
    a.insert(a.end(), {"-map", fmt::format("[o{}]", i), "-map", audio});
    // A looped source's sound can fall short of its picture: gaps filled and the end
    // padded with silence, so every segment's sound lasts exactly D.
    if (src.HasAudio) a.insert(a.end(), {"-af", "aresample=async=1:first_pts=0,apad"});
    auto c = kindCodec(kinds[i], fps);
    a.insert(a.end(), c.begin(), c.end());
    a.insert(a.end(), {"-c:a", "pcm_s24le", "-ar", "48000", "-ac", "2"});
    // A frame limit closes the whole file at once, before silence from an input of
    // its own has caught up; the length alone cuts both streams exactly, at n frames.
    if (src.HasAudio) a.insert(a.end(), {"-frames:v", std::to_string(n)});
    a.insert(a.end(), {"-t", D, media::ffmpegOutput(paths[i])});
  }
  return a;
}

std::string concatList(const std::vector<std::string>& paths) {
  // Inside single quotes the concat reader takes every byte as it stands, backslashes
  // included; a quote closes, escapes and reopens.
  std::string out = "ffconcat version 1.0\n";
  for (const auto& p : paths) {
    out += "file '";
    for (char c : p) {
      if (c == '\'') out += "'\\''";
      else out += c;
    }
    out += "'\n";
  }
  return out;
}

std::vector<std::string> joinArgs(const std::string& list, const std::string& out, std::string_view kind) {
  // "-safe 0" lets the list hold absolute paths, and the "?" in "0:a:0?" lets the join go on
  // without a sound stream. The picture is copied, so the listed segments must share one codec and
  // size.
  std::vector<std::string> a{"-hide_banner",
                             "-nostdin",
                             "-y",
                             "-progress",
                             "pipe:1",
                             "-nostats",
                             "-f",
                             "concat",
                             "-safe",
                             "0",
                             "-protocol_whitelist",
                             "file,pipe",
                             "-i",
                             media::ffmpegInput(list),
                             "-map",
                             "0:v:0",
                             "-map",
                             "0:a:0?",
                             "-c:v",
                             "copy"};
  // Only the sound is encoded here: prores keeps 24-bit PCM, the other kinds get AAC.
  if (kind == "prores") a.insert(a.end(), {"-c:a", "pcm_s24le"});
  else a.insert(a.end(), {"-c:a", "aac", "-b:a", "320k", "-ar", "48000", "-ac", "2"});
  auto m = media::madeWithArgs();
  a.insert(a.end(), m.begin(), m.end());
  size_t slash = out.find_last_of("/\\");
  size_t dot = out.rfind('.');
  // A dot counts only after the last slash of either sort, so a folder called "x.mp4" doesn't make
  // the file in it an MP4.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      core::asciiLower(out.substr(dot)) == ".mp4")
    a.insert(a.end(), {"-brand", "mp42"});
  a.push_back(media::ffmpegOutput(out));
  return a;
}

}  // namespace playlists
