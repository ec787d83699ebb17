/*
 * Turns one clip into a single canvas-sized video in the play cache and returns its length and
 * stretch notes. A cached result ends the work at once; otherwise the inputs are checked and
 * probed, ffmpeg writes to a .part.mp4 file, the side file follows, and a rename puts the video in
 * place. The rename comes last because cachedClip needs both files, so a clip that fails or is
 * stopped during encoding doesn't count as cached.
 */
#include "playout/controller.h"

#include <filesystem>

#include "app/paths.h"
#include "core/fs.h"

namespace playout {

namespace stdfs = std::filesystem;

core::Result<prepMeta> controller::prepare(std::stop_token stop, const std::string& key,
                                           const media::ProgressFunc& progress, const PlayShow& s, const PlayClip& c) {
  auto cache = playCacheDir();
  if (!cache) return std::unexpected(cache.error());
  if (auto r = core::fs::makeDirs(*cache, stdfs::perms(0755)); !r) return std::unexpected(r.error());
  // Another clip of the same content may have been prepared meanwhile.
  if (auto m = cachedClip(*cache, key)) return *m;

  clipUse u = clipInputs(s, c);
  std::vector<prepInput> inputs;
  for (const std::string& path : u.inputs) {
    // A path from the desk: whole, without a NUL, so that nothing else is what ffmpeg opens.
    if (auto whole = app::requestPath(path); !whole) return std::unexpected(whole.error());
    auto info = media::Probe(a.ffmpeg, path);
    if (!info) return core::failf("{}: {}", stdfs::path(path).filename().string(), info.error().message);
    inputs.push_back({path, *info});
  }
  std::string note;
  for (size_t j = 0; j < s.Ribbons.size(); ++j) {
    // The -1 of a ribbon without an input must be skipped before it is used as an index below.
    if (u.use[j] < 0) continue;
    const PlayRibbon& r = s.Ribbons[j];
    const media::VideoInfo& v = inputs[u.use[j]].Info;
    if (v.Width == r.W && v.Height == r.H) continue;
    if (!note.empty()) note += "; ";
    note += fmt::format("{} is {} × {}, stretched to {}’s {} × {}", v.Name, v.Width, v.Height, r.Name, r.W, r.H);
  }
  const double length = clipLength(inputs);
  if (length <= 0) return core::fail("couldn't tell how long the clip is");

  const stdfs::path part = *cache / (key + ".part.mp4");
  // Deletes the partial video on every way out from here, including a failed or stopped ffmpeg.
  // After a successful rename nothing is left under that name, and the error code is ignored.
  struct removeOnExit {
    const stdfs::path& p;
    ~removeOnExit() {
      std::error_code ec;
      stdfs::remove(p, ec);
    }
  } cleanup{part};
  for (prepInput& in : inputs) in.Path = media::ffmpegInput(in.Path);
  auto args = prepArgs(inputs, u.use, length, s, media::ffmpegInput(part.string()));
  if (auto r = media::runFFmpegFeed(stop, a.ffmpeg, args, progress, {}, length); !r) return std::unexpected(r.error());

  prepMeta meta{length, note};
  auto text = core::json::dump(toJSON(meta));
  if (!text) return std::unexpected(text.error());
  if (auto r = core::fs::atomicWrite(*cache / (key + ".json"), *text, stdfs::perms(0644)); !r)
    return std::unexpected(r.error());
  std::error_code ec;
  stdfs::rename(part, *cache / (key + ".mp4"), ec);
  if (ec) return core::failf("rename {}: {}", part.string(), ec.message());
  return meta;
}

}  // namespace playout
