#include "jobs/routes.h"

#include "jobs/requests.h"
#include "jobs/slot.h"

namespace jobs {

namespace {

using core::json::Value;

// An operation that reads its request body as text.
template <class F>
app::RawHandler withBody(app::app& a, F f) {
  return app::api(a, [&a, f](const app::Request& req) -> core::Result<Value> {
    auto body = req.body();
    if (!body) return std::unexpected(body.error());
    return f(a, *body);
  });
}

}  // namespace

void addJobRoutes(app::Routes& routes, app::app& a) {
  routes.handle("/api/pick", app::api(a, [&a](const app::Request&) { return pick(a); }));
  routes.handle("/api/pick-folder", app::api(a, [&a](const app::Request&) { return pickOutFolder(a); }));
  routes.handle("/api/probe", withBody(a, probe));
  routes.handle("/api/start", withBody(a, start));
  routes.handle("/api/cancel", app::api(a, [&a](const app::Request&) -> core::Result<Value> { return cancelJob(a); }));
  routes.handle("/api/status",
                app::api(a, [&a](const app::Request&) -> core::Result<Value> { return toJSON(status(a)); }));
}

}  // namespace jobs
