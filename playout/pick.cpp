/*
 * Turns chosen video files into clips. pick() takes the paths from the request or asks with a
 * dialog, probes each file, and passes those that could be read to groupClips(), which matches
 * sizes to ribbons and stems to clips. A file that can't be read or fits no ribbon becomes a line
 * in the problems, and the others still go through.
 */
#include "playout/pick.h"

#include <filesystem>

#include "app/dialogs.h"
#include "app/paths.h"
#include "core/regex.h"
#include "core/text.h"
#include "playout/controller.h"

namespace playout {

namespace stdfs = std::filesystem;
using core::json::Value;

// For "Intro_13408x80_HAP.mov" the extension goes first, then "_HAP", then the size, leaving
// "Intro". The order matters because the size pattern is anchored to the end of the text.
std::string clipStem(const std::string& path, const std::string& name) {
  std::string ext;
  size_t dot = path.rfind('.'), slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder name, not to an extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot);
  std::string noExt = !ext.empty() && name.ends_with(ext) ? name.substr(0, name.size() - ext.size()) : name;
  std::string stem = noExt;
  if (stem.ends_with("_HAP")) stem.resize(stem.size() - 4);
  static const core::Regex size(R"((?i)[ _-]*\d{2,5}\s*[x×]\s*\d{2,5}$)");
  re2::RE2::GlobalReplace(&stem, size.re(), "");
  stem = std::string(core::jsTrim(stem));
  return stem.empty() ? noExt : stem;
}

// True just when the old name has the mark and the new one hasn't; in the other cases the file
// picked first keeps its ribbon.
bool preferForPlay(const std::string& oldName, const std::string& newName) {
  auto hap = [](const std::string& n) { return core::asciiLower(n).find("_hap") != std::string::npos; };
  return hap(oldName) && !hap(newName);
}

grouped groupClips(const std::vector<media::VideoInfo>& files, const std::vector<PlayRibbon>& ribbons,
                   const nanosFunc& nanos) {
  grouped out;
  std::vector<std::string> stems;
  for (const media::VideoInfo& f : files) {
    std::vector<const PlayRibbon*> fits;
    for (const PlayRibbon& r : ribbons) {
      if (!r.Off && r.W == f.Width && r.H == f.Height) fits.push_back(&r);
    }
    if (fits.empty()) {
      out.misfits.push_back(f);
      continue;
    }
    std::string stem = clipStem(f.Path, f.Name);
    // stems and out.clips grow together, so one index serves both. The clip's name keeps the
    // spelling of its first file.
    size_t at = 0;
    while (at < stems.size() && !core::equalFold(stems[at], stem)) ++at;
    if (at == stems.size()) {
      stems.push_back(stem);
      // The position at the end keeps IDs apart when two clips get the same clock reading.
      out.clips.push_back(PlayClip{.ID = "n" + std::to_string(nanos()) + std::to_string(at), .Name = stem});
    }
    PlayClip& c = out.clips[at];
    for (const PlayRibbon* r : fits) {
      auto old = c.Files.find(r->Name);
      if (old == c.Files.end() || preferForPlay(stdfs::path(old->second).filename().string(), f.Name)) {
        c.Files[r->Name] = f.Path;
      }
    }
  }
  return out;
}

namespace {
struct pickBody {
  std::vector<std::string> Paths;
};
void fromJSON(const core::json::Reader& r, pickBody& b) { r("paths", b.Paths); }

}  // namespace

core::Result<Value> pick(controller& p, std::string_view body) {
  // A body that can't be decoded counts as one without paths, so it also leads to the dialog.
  std::vector<std::string> paths = core::json::decode<pickBody>(body).value_or(pickBody{}).Paths;
  if (paths.empty()) {
    auto chosen = app::windowsPick(true);
    if (!chosen) return std::unexpected(chosen.error());
    // Closing the dialog without a choice is a normal answer, not an error.
    if (chosen->empty()) return core::json::Writer().put("cancelled", true).done();
    paths = *chosen;
  }
  const std::vector<PlayRibbon> ribbons = p.ribbons();
  std::vector<std::string> problems;
  std::vector<media::VideoInfo> files;
  for (const std::string& raw : paths) {
    std::string path(pastedPath(raw));
    auto whole = app::requestPath(path);
    auto info = whole ? media::Probe(p.ffmpeg(), *whole) : std::unexpected(whole.error());
    if (!info) {
      problems.push_back(stdfs::path(path).filename().string() + ": " + upperFirst(info.error().message));
      continue;
    }
    files.push_back(*info);
  }
  grouped g = groupClips(files, ribbons);
  for (const media::VideoInfo& f : g.misfits) {
    problems.push_back(
        fmt::format("{} is {} × {}, which isn’t the size of any ribbon in the layout.", f.Name, f.Width, f.Height));
  }
  return core::json::Writer()
      .put("clips", g.clips.empty() ? Value() : core::json::toValue(g.clips))
      .put("problems", problems.empty() ? Value() : core::json::toValue(problems))
      .done();
}

}  // namespace playout
