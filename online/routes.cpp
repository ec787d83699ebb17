/*
 * Connects the page's requests to the online services by registering one handler per path. The
 * handlers keep a reference to the app object, which must outlive the routes.
 */
#include "online/routes.h"

#include "app/window.h"
#include "core/text.h"
#include "online/approval_routes.h"
#include "online/feed.h"
#include "online/support.h"
#include "online/update.h"

namespace online {

namespace {

using namespace std::chrono_literals;
using core::json::Value;

core::Result<Value> checkRoute(app::app& a) {
  if (std::string off = servicesOff(); !off.empty()) return core::fail(off);
  // Runs the check on the request's own thread, so the snapshot below already holds its result;
  // "/api/feed/soon" merely wakes the feed task and answers at once.
  if (auto r = checkFeed(a); !r) return core::fail(core::upperFirst(r.error().message));
  return toJSON(a.feed.snapshot());
}

}  // namespace

void addOnlineRoutes(app::Routes& routes, app::app& a) {
  routes.handle("/api/feed/check", app::api(a, [&a](const app::Request&) { return checkRoute(a); }));
  routes.handle("/api/feed/soon", app::api(a, [&a](const app::Request&) -> core::Result<Value> {
                  return core::json::Writer().put("asked", feedSoon(a, 10min)).done();
                }));
  routes.handle("/api/suggest", app::withBody(a, [](const std::string& body) { return suggest(body); }));
  routes.handle("/api/update/install",
                app::api(a, [&a](const app::Request&) { return installNow(a, app::mainWindow(a).exists()); }));
  addApprovalRoutes(routes, a);
  addSupportRoutes(routes, a);
}

}  // namespace online
