/*
 * Answers the two screens routes. Reading picks the defaults first, from the cached venue list or
 * else the built-in table, and then the list to show, which is the saved one or a copy of those
 * defaults. Saving decodes the body and writes its list. Both take the application's screensLock
 * around the access to the saved file, so a read can't meet a save halfway.
 */
#include "screens/api.h"

#include <mutex>

#include "screens/saved.h"
#include "screens/venuefeed.h"

namespace screens {

namespace {

struct saveBody {
  std::vector<Screen> screens;  // missing or null: an empty list
};

void fromJSON(const core::json::Reader& r, saveBody& b) { r("screens", b.screens); }

}  // namespace

core::json::Value toJSON(const screensDoc& d) {
  return core::json::Writer()
      .put("screens", d.screens)
      .put("defaults", d.defaults)
      .put("saved", d.saved)
      .omitEmpty("fullLengths", d.fullLengths)
      .done();
}

screensDoc getScreens(app::app& a) {
  std::optional<std::vector<Screen>> saved;
  {
    std::lock_guard lock(a.screensLock);
    saved = readSavedScreens();
  }
  screensDoc doc;
  venuesDoc cached = cachedVenues();
  // This must come before the choice of doc.screens, which may copy it.
  doc.defaults = cached.Screens.empty() ? builtinScreens() : std::move(cached.Screens);
  doc.saved = saved.has_value();
  // A saved list that is empty still counts as saved and isn't replaced by the defaults.
  doc.screens = saved ? std::move(*saved) : doc.defaults;
  doc.fullLengths = fullLengthInfos();
  return doc;
}

core::Result<core::json::Value> saveScreens(app::app& a, std::string_view body) {
  // Decoding comes first, so a malformed body leaves the saved file as it was.
  auto b = core::json::decode<saveBody>(body);
  if (!b) return std::unexpected(b.error());
  {
    std::lock_guard lock(a.screensLock);
    if (auto r = writeSavedScreens(b->screens); !r) return std::unexpected(r.error());
  }
  return core::json::Writer().put("ok", true).done();
}

void addScreensRoutes(app::Routes& routes, app::app& a) {
  // The handlers keep a reference to the application, so it must outlive the routes.
  routes.handle("/api/screens", app::api(a, [&a](const app::Request&) -> core::Result<core::json::Value> {
                  return toJSON(getScreens(a));
                }));
  routes.handle("/api/screens/save", app::api(a, [&a](const app::Request& req) -> core::Result<core::json::Value> {
                  auto body = req.body();
                  if (!body) return std::unexpected(body.error());
                  return saveScreens(a, *body);
                }));
}

}  // namespace screens
