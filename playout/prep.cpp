/*
 * Works out how a clip is turned into one prepared video with its ribbons laid out in rows, and
 * finds that video in the cache. clipInputs lists the files a clip needs and which ribbon uses
 * which; prepKey hashes this with the layout, and prepArgs and playGraph write the ffmpeg command
 * from it. Inputs must therefore keep the order clipInputs gave them. A finished clip is a pair of
 * files named after its key, the video and a small JSON file.
 */
#include "playout/prep.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/crypto.h"
#include "core/fs.h"
#include "core/text.h"
#include "media/ffmpeg_args.h"
#include "media/filestamp.h"
#include "playout/layout.h"

namespace playout {

namespace stdfs = std::filesystem;
using core::json::Value;
using core::json::Writer;

Value toJSON(const prepState& p) {
  return Writer()
      .omitEmpty("key", p.Key)
      .put("status", p.Status)
      .omitEmpty("progress", p.Progress)
      .omitEmpty("error", p.Error)
      .omitEmpty("duration", p.Duration)
      .omitEmpty("note", p.Note)
      .done();
}

Value toJSON(const prepMeta& m) { return Writer().put("duration", m.Duration).omitEmpty("note", m.Note).done(); }
void fromJSON(const core::json::Reader& r, prepMeta& m) {
  r("duration", m.Duration);
  r("note", m.Note);
}

// A file shared by ribbons is listed once. Three ribbons with files a, a and b give inputs {a, b}
// and use {0, 0, 1}; a ribbon that is off or has no file gets -1.
clipUse clipInputs(const PlayShow& s, const PlayClip& c) {
  clipUse out;
  for (const PlayRibbon& r : s.Ribbons) {
    int64_t use = -1;
    auto f = c.Files.find(r.Name);
    std::string_view path = f == c.Files.end() ? std::string_view() : pastedPath(f->second);
    if (!r.Off && !path.empty()) {
      auto at = std::find(out.inputs.begin(), out.inputs.end(), path);
      // For a new path this is the size of the list, the index it is about to get. It must be
      // taken before emplace_back, which can invalidate the iterator.
      use = at - out.inputs.begin();
      if (at == out.inputs.end()) out.inputs.emplace_back(path);
    }
    // Pushed for unused ribbons too, so that use[j] belongs to Ribbons[j].
    out.use.push_back(use);
  }
  return out;
}

std::string prepKey(const PlayShow& s, const PlayClip& c) {
  clipUse u = clipInputs(s, c);
  Value files = Value::array();
  for (const std::string& p : u.inputs) {
    // Size and time are part of the key, so a file replaced under the same path is prepared again.
    // A file that can't be read counts with an empty stamp.
    media::fileStamp st = media::stampOf(p).value_or(media::fileStamp{});
    files.push_back(Writer().put("Path", p).put("Size", st.size).put("MTime", st.mod).done());
  }
  // Carries just the settings that shape the video, with row width and rate as they take effect; a
  // new fade time keeps the key.
  PlayOutput out{.W = s.Output.W, .H = s.Output.H, .RowW = rowWidth(s.Output), .FPS = showFPS(s.Output)};
  Value doc =
      Writer().put("V", 2).put("Files", files).put("Use", u.use).put("Ribbons", s.Ribbons).put("Out", out).done();
  return core::sha256Hex(core::json::dump(doc).value_or("")).substr(0, 24);
}

// Shorter files are looped up to this length: with 10 s and 15 s the result is 15, and the first
// file plays one and a half times. Without inputs it is 0.
double clipLength(const std::vector<prepInput>& inputs) {
  double longest = 0;
  for (const prepInput& in : inputs) longest = std::max(longest, in.Info.Duration);
  return longest;
}

std::string playGraph(const std::vector<prepInput>& inputs, const std::vector<int64_t>& use, double length,
                      const PlayShow& s) {
  const std::string F = media::fmtFPS(showFPS(s.Output));
  const int64_t R = rowWidth(s.Output);
  std::string g = fmt::format("color=c=black:s={}x{}:r={}:d={},format=yuv444p[b0]", s.Output.W, s.Output.H, F,
                              core::fmtNum(length));
  // A filter output can be read once, so an input is split into as many copies as ribbons use it:
  // for ribbons 0 and 2 that is split=2[r0][r2].
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string outs;
    int n = 0;
    for (size_t j = 0; j < use.size() && j < s.Ribbons.size(); ++j) {
      if (use[j] == int64_t(i)) {
        outs += fmt::format("[r{}]", j);
        ++n;
      }
    }
    g += fmt::format(";[{}:v]fps={},setpts=PTS-STARTPTS,setsar=1,format=yuv444p,split={}", i, F, n) + outs;
  }
  std::string canvas = "b0";
  int overlays = 0;
  for (size_t j = 0; j < use.size() && j < s.Ribbons.size(); ++j) {
    if (use[j] < 0) continue;
    const PlayRibbon& r = s.Ribbons[j];
    const media::VideoInfo& info = inputs[use[j]].Info;
    std::string label = fmt::format("r{}", j);
    if (info.Width != r.W || info.Height != r.H) {
      g += fmt::format(";[{}]scale={}:{}:flags=bicubic,setsar=1[z{}]", label, r.W, r.H, j);
      label = fmt::format("z{}", j);
    }
    // A ribbon may cover several rows of the picture. Each span is cut from the ribbon at src and
    // laid at x0, y0; spans of 1920 and 80 pixels would be two crops and two overlays.
    std::vector<rowSpan> rows = ribbonRows(r, R);
    g += fmt::format(";[{}]split={}", label, rows.size());
    for (size_t k = 0; k < rows.size(); ++k) g += fmt::format("[r{}k{}]", j, k);
    for (size_t k = 0; k < rows.size(); ++k) {
      const rowSpan& row = rows[k];
      g += fmt::format(";[r{}k{}]crop={}:{}:{}:0:exact=1[c{}k{}]", j, k, row.x1 - row.x0, r.H, row.src, j, k);
      g += fmt::format(";[{}][c{}k{}]overlay=x={}:y={}:eof_action=pass:format=yuv444[o{}]", canvas, j, k, row.x0,
                       row.y0, ++overlays);
      // The next overlay draws on the result of this one, so the chain runs b0, o1, o2 and so on.
      canvas = fmt::format("o{}", overlays);
    }
  }
  // Colour is halved to 4:2:0 only at the end; done earlier, pieces at odd positions couldn't be
  // placed exactly.
  return g + fmt::format(";[{}]format=yuv420p[v]", canvas);
}

std::vector<std::string> prepArgs(const std::vector<prepInput>& inputs, const std::vector<int64_t>& use, double length,
                                  const PlayShow& s, const std::string& out) {
  const double fps = showFPS(s.Output);
  std::vector<std::string> a{"-hide_banner", "-nostdin", "-y", "-progress", "pipe:1", "-nostats"};
  // The loop option applies to the input after it and never ends, so -t below is what stops the
  // encoding.
  for (const prepInput& in : inputs) a.insert(a.end(), {"-stream_loop", "-1", "-i", in.Path});
  // The keyframe distance is the rounded rate, one a second and at least 1. Without B-frames,
  // pictures are decoded in the order they are shown.
  a.insert(a.end(), {"-filter_complex",
                     playGraph(inputs, use, length, s),
                     "-map",
                     "[v]",
                     "-an",
                     "-t",
                     core::fmtNum(length),
                     "-r",
                     media::fmtFPS(fps),
                     "-c:v",
                     "libx264",
                     "-preset",
                     "veryfast",
                     "-crf",
                     "12",
                     "-profile:v",
                     "high",
                     "-g",
                     std::to_string(std::max<long long>(1, std::llround(fps))),
                     "-bf",
                     "0"});
  auto tags = media::bt601Tags();
  a.insert(a.end(), tags.begin(), tags.end());
  // The output path comes last, because ffmpeg applies options to the file that follows them.
  a.insert(a.end(), {"-movflags", "+faststart", out});
  return a;
}

core::Result<stdfs::path> playCacheDir() {
  stdfs::path base = core::fs::userCacheDir();
  // An empty base would make the path below relative to the working folder.
  if (base.empty()) return core::fail("the user's cache folder is unknown");
  return base / "Lumastrider" / "playout";
}

std::optional<prepMeta> readPrepMeta(const stdfs::path& path) {
  auto text = core::fs::readFile(path);
  if (!text) return std::nullopt;
  auto m = core::json::decode<prepMeta>(*text);
  // Written so that a NaN fails as well; a length of zero makes the entry count as absent.
  if (!m || !(m->Duration > 0)) return std::nullopt;
  return *m;
}

std::optional<prepMeta> cachedClip(const stdfs::path& cache, std::string_view key) {
  std::string k(key);
  auto m = readPrepMeta(cache / (k + ".json"));
  // Both files must be there; one without the other is treated as not prepared.
  if (!m || !core::fs::isRegularFile(cache / (k + ".mp4"))) return std::nullopt;
  return m;
}

void cleanPlayCache() {
  auto dir = playCacheDir();
  if (!dir) return;
  std::error_code ec;
  // 2592000 seconds are 30 days, counted from the last write and not from the last use.
  const auto cutoff = stdfs::file_time_type::clock::now() - std::chrono::seconds(2592000);
  for (stdfs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so an entry that can't be read or removed doesn't end the walk. A
    // missing folder sets ec, and the loop doesn't start.
    std::error_code e;
    if (auto t = it->last_write_time(e); !e && t < cutoff) stdfs::remove_all(it->path(), e);
  }
}

std::string upperFirst(std::string text) {
  // Changes a to z alone, so text that starts with a digit or a non-ASCII letter stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

}  // namespace playout
