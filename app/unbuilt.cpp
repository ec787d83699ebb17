// Routes of subsystems that are not built yet. A subsystem that lands registers its
// routes in its own add…Routes function and removes its paths from this table; a path
// registered twice stops the program at start-up, so a stale row shows at once.
#include "app/routes.h"

#include <string_view>

namespace app {

namespace {

struct unbuiltRoute {
  std::string_view path;
  bool raw;  // a raw handler: checks the token itself and is not counted as a call
};

constexpr unbuiltRoute kUnbuiltRoutes[] = {
    // Online services
    {"/api/support/preview", false},
    {"/api/support/send", false},
    {"/api/support/save", false},
};

constexpr std::string_view kUnbuilt = "this part of Lumastrider isn't built yet";

}  // namespace

void addUnbuiltRoutes(Routes& routes, app& a) {
  Operation unbuilt = [](const Request&) -> core::Result<core::json::Value> {
    return core::fail(std::string(kUnbuilt));
  };
  for (const auto& r : kUnbuiltRoutes) {
    if (!r.raw) {
      routes.handle(std::string(r.path), api(a, unbuilt));
      continue;
    }
    routes.handle(std::string(r.path), [&a](const Request& req, Response& res) {
      if (!a.authorized(req)) return plainError(res, 403, "forbidden");
      res.status = 400;
      writeJSON(res, core::json::Writer().put("error", kUnbuilt).done());
    });
  }
}

}  // namespace app
