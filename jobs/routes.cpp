#include "jobs/routes.h"

#include "jobs/requests.h"
#include "jobs/slot.h"

namespace jobs {

using core::json::Value;

void addJobRoutes(app::Routes& routes, app::app& a) {
  routes.handle("/api/pick", app::api(a, [&a](const app::Request&) { return pick(a); }));
  routes.handle("/api/pick-folder", app::api(a, [&a](const app::Request&) { return pickOutFolder(a); }));
  routes.handle("/api/probe", app::withBody(a, [&a](std::string_view body) { return probe(a, body); }));
  routes.handle("/api/start", app::withBody(a, [&a](std::string_view body) { return start(a, body); }));
  routes.handle("/api/cancel", app::api(a, [&a](const app::Request&) -> core::Result<Value> { return cancelJob(a); }));
  routes.handle("/api/status",
                app::api(a, [&a](const app::Request&) -> core::Result<Value> { return toJSON(status(a)); }));
}

}  // namespace jobs
