/*
 * Keeps the screen list as a JSON object with one "screens" array. Both directions ask screensFile
 * for the path first; reading turns every failure into an empty optional, while writing hands the
 * first error back to the caller.
 */
#include "screens/saved.h"

#include "app/paths.h"
#include "core/fs.h"
#include "core/json.h"

namespace screens {

namespace {

// The file's one member.
struct screensFileDoc {
  std::optional<std::vector<Screen>> screens;  // missing or null: not saved
};

void fromJSON(const core::json::Reader& r, screensFileDoc& d) { r("screens", d.screens); }

}  // namespace

core::Result<std::filesystem::path> screensFile() {
  auto dir = app::configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "screens.json";
}

std::optional<std::vector<Screen>> readSavedScreens() {
  auto path = screensFile();
  if (!path) return std::nullopt;
  auto text = core::fs::readFile(*path);
  if (!text) return std::nullopt;
  auto doc = core::json::decode<screensFileDoc>(*text);
  if (!doc) return std::nullopt;
  // A saved empty array comes back as a list of size 0, distinct from nothing saved.
  return std::move(doc->screens);
}

core::Result<> writeSavedScreens(const std::vector<Screen>& list) {
  auto path = screensFile();
  if (!path) return std::unexpected(path.error());
  // On a first save the configuration folder may not exist yet.
  if (auto r = core::fs::makeDirs(path->parent_path()); !r) return r;
  auto text = core::json::dump(core::json::Writer().put("screens", list).done(), 2);
  if (!text) return std::unexpected(text.error());
  return core::fs::atomicWrite(*path, *text);
}

}  // namespace screens
