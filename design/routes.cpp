/*
 * Connects the designer's URL paths to the code that answers them. Handlers that return JSON are
 * wrapped in app::api, while those that send a file or a picture take the response and write it
 * themselves. Features that keep state between requests get one object here, made at registration
 * and captured by pointer in their handlers, so related paths work on the same state. The handlers
 * also hold a reference to the app, which must outlive the routes.
 */
#include "design/routes.h"

#include "design/build.h"
#include "design/folders.h"
#include "design/fonts.h"
#include "design/frame_pipe.h"
#include "design/kits.h"
#include "design/music.h"
#include "design/names.h"
#include "design/stream.h"
#include "design/videos.h"

namespace design {

// The folder is looked up on each call. The frame rate is the constant that planNames multiplies
// its seconds by, so the page and the crawl count frames alike.
core::json::Value designInfo() {
  return core::json::Writer()
      .put("folder", defaultDesignFolder())
      .put("fps", kDesignFPS)
      .put("maxLength", kMaxLength)
      .done();
}

void addDesignRoutes(app::Routes& routes, app::app& a) {
  using Result = core::Result<core::json::Value>;
  // designInfo can't fail and returns a bare value; naming Result as the return type wraps it in
  // the form that handlers with errors give.
  routes.handle("/api/design/info", app::api(a, [](const app::Request&) -> Result { return designInfo(); }));
  routes.handle("/api/design/build", app::api(a, [&a](const app::Request& req) { return buildDesign(a, req); }));

  // The music cache and the open streams live as long as the program.
  auto* music = new musicLibrary(a);
  routes.handle("/api/design/audio/add",
                app::api(a, [music](const app::Request& req) { return music->musicAdd(req); }));
  routes.handle("/api/design/audio/open",
                app::api(a, [music](const app::Request& req) { return music->musicOpen(req); }));
  // Registered without app::api, because musicFile fills the response itself instead of returning
  // a JSON value.
  routes.handle("/api/design/audio/file",
                [music](const app::Request& req, app::Response& res) { music->musicFile(req, res); });

  routes.handle("/api/kits", app::api(a, [](const app::Request&) -> Result { return kitsList(); }));
  routes.handle("/api/kits/save", app::api(a, [](const app::Request& req) { return kitSave(req); }));
  routes.handle("/api/kits/delete", app::api(a, [](const app::Request& req) { return kitDelete(req); }));

  // The three paths must share this one object: progress and cancel find the running build through
  // its mutex and fields, and a second namesCrawl would know nothing of it. It is never deleted,
  // so the captured pointer stays valid for late requests.
  auto* names = new namesCrawl(a);
  routes.handle("/api/design/names", app::api(a, [names](const app::Request& req) { return names->designNames(req); }));
  routes.handle("/api/design/names/progress",
                app::api(a, [names](const app::Request&) -> Result { return names->namesProgress(); }));
  routes.handle("/api/design/names/cancel",
                app::api(a, [names](const app::Request&) -> Result { return names->namesCancel(); }));

  auto* fonts = new fontCatalogue(a);
  routes.handle("/api/fonts",
                app::api(a, [fonts](const app::Request& req) -> Result { return fonts->fontsInfo(req); }));
  routes.handle("/api/fonts/file", [fonts](const app::Request& req, app::Response& res) { fonts->fontFile(req, res); });

  // The budget is worked out once, at registration, and is handed to the table that all the video
  // paths share.
  auto* videos = new videoTable(a, videoBudget());
  routes.handle("/api/design/video/pick", app::api(a, [videos](const app::Request& req) { return videos->pick(req); }));
  routes.handle("/api/design/video/add", app::api(a, [videos](const app::Request& req) { return videos->add(req); }));
  routes.handle("/api/design/video/upload",
                app::api(a, [videos](const app::Request& req) { return videos->videoUpload(req); }));
  routes.handle("/api/design/video/status",
                app::api(a, [videos](const app::Request& req) { return videos->videoStatus(req); }));
  routes.handle("/api/design/video/frame",
                [videos](const app::Request& req, app::Response& res) { videos->videoFrame(req, res); });

  // One table serves open, frames and close, so a stream opened by one request can be found by the
  // later ones.
  auto* streams = new streamTable(a);
  routes.handle("/api/design/stream/open",
                app::api(a, [streams](const app::Request& req) { return streams->open(req); }));
  routes.handle("/api/design/stream/frames",
                app::api(a, [streams](const app::Request& req) { return streams->frames(req); }));
  routes.handle("/api/design/stream/close",
                app::api(a, [streams](const app::Request& req) { return streams->close(req); }));
}

}  // namespace design
