/*
 * Moves a venue list between its token file and memory. Reading goes path, file text, signature,
 * JSON, then the check for screens, and a failure at any step ends in the same empty document, so
 * callers test only whether Screens is empty.
 */
#include "screens/venuefeed.h"

#include "app/paths.h"
#include "app/signed.h"
#include "core/fs.h"

namespace screens {

void fromJSON(const core::json::Reader& r, venuesDoc& d) {
  r("r", d.Rev);
  r("d", d.Date);
  r("s", d.Screens);
}

core::Result<std::filesystem::path> venuesPath() {
  auto dir = app::configDir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / "venues-feed.txt";
}

core::Result<> writeVenuesFeed(std::string_view token) {
  auto path = venuesPath();
  if (!path) return std::unexpected(path.error());
  // On a first run the folder may not exist yet.
  if (auto r = core::fs::makeDirs(path->parent_path()); !r) return r;
  return core::fs::atomicWrite(*path, token);
}

venuesDoc cachedVenues() {
  auto path = venuesPath();
  if (!path) return {};
  auto text = core::fs::readFile(*path);
  if (!text) return {};
  auto payload = app::verifySigned("LSV1", *text);
  if (!payload) return {};
  auto doc = core::json::decode<venuesDoc>(*payload);
  if (!doc || doc->Screens.empty()) return {};
  return std::move(*doc);
}

}  // namespace screens
