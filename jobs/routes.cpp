/*
 * Binds the job addresses to their handlers, with withBody for those that read a posted body and
 * api for the rest. The handlers keep references, so the runner and its application object must
 * outlive the routes.
 */
#include "jobs/routes.h"

#include "jobs/requests.h"
#include "jobs/slot.h"

namespace jobs {

using core::json::Value;

void addJobRoutes(app::Routes& routes, jobRunner& r) {
  app::app& a = r.a;
  routes.handle("/api/pick", app::api(a, [&a](const app::Request&) { return pick(a); }));
  routes.handle("/api/pick-folder", app::api(a, [&a](const app::Request&) { return pickOutFolder(a); }));
  routes.handle("/api/probe", app::withBody(a, [&a](std::string_view body) { return probe(a, body); }));
  routes.handle("/api/start", app::withBody(a, [&r](std::string_view body) { return start(r, body); }));
  // The return type is spelled out because cancelJob gives a plain Value, not a Result.
  routes.handle("/api/cancel", app::api(a, [&r](const app::Request&) -> core::Result<Value> { return cancelJob(r); }));
  routes.handle("/api/status",
                app::api(a, [&r](const app::Request&) -> core::Result<Value> { return toJSON(status(r)); }));
}

}  // namespace jobs
