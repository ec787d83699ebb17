#include "design/routes.h"

#include "design/build.h"
#include "design/folders.h"
#include "design/frame_pipe.h"

namespace design {

core::json::Value designInfo() {
  return core::json::Writer().put("folder", defaultDesignFolder()).put("fps", kDesignFPS).put("maxLength", kMaxLength).done();
}

void addDesignRoutes(app::Routes& routes, app::app& a) {
  using Result = core::Result<core::json::Value>;
  routes.handle("/api/design/info", app::api(a, [](const app::Request&) -> Result { return designInfo(); }));
  routes.handle("/api/design/build", app::api(a, [&a](const app::Request& req) { return buildDesign(a, req); }));
}

}  // namespace design
