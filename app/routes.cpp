/*
 * Connects the core's URL paths to the functions that answer them. The page and "/hello" are plain
 * handlers; the "/api/" routes go through api(), which checks the token and records the call
 * before the operation runs. Operations that can fail return a Result themselves, the others
 * return a bare Value and are wrapped by always(). Ending the program is left to detached threads,
 * so that the request asking for it still gets its answer.
 */
#include "app/routes.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/browser.h"
#include "app/diag.h"
#include "app/feed.h"
#include "app/lifecycle.h"
#include "app/prefs.h"
#include "app/reveal.h"
#include "app/settings.h"
#include "app/window.h"
#include "ui/embedded.h"

namespace app {

namespace {

using namespace std::chrono_literals;
using core::json::Value;
using core::json::Writer;

// "/": the page with the stored settings put in; every path that no other route takes
// ends here and gets 404.
void index(const Request& req, Response& res) {
  // "/" is also the last folder that Routes::match tries, so "/nothing" arrives here too and has
  // to be told apart from the page itself.
  if (req.path() != "/") return plainError(res, 404, "404 page not found");
  // The stored settings are part of the page, so a cached copy could show old ones.
  res.setHeader("Cache-Control", "no-store");
  res.setContent(withPrefs(ui::indexHtml()), "text/html; charset=utf-8");
}

Value info() {
  return Writer()
      .put("copyright", settings().copyright)
      .put("fileManager", "Files")
      .put("version", settings().version)
      .done();
}

// Whether the program shows its own window.
bool ownWindow(app& a) { return mainWindow(a).exists(); }

Value showWindow(app& a) {
  if (ownWindow(a)) {
    mainWindow(a).show();
    return Writer().put("own", true).done();
  }
  return Writer().put("own", false).done();
}

Value ok() { return Writer().put("ok", true).done(); }

// Cancels running work, then ends the process from a detached thread. The 300 ms leave time for
// the answer to reach the page. With an own window, close() gets 3 s to end the program in the
// normal way before exitProcess forces it.
Value quit(app& a) {
  {
    std::lock_guard lock(a.mu);
    // a.cancel is read and called under a.mu, so it can't be swapped between the test and the
    // call; it may be empty.
    if (a.cancel) a.cancel();
  }
  std::thread([&a] {
    std::this_thread::sleep_for(300ms);
    if (ownWindow(a)) {
      mainWindow(a).close();
      std::this_thread::sleep_for(3s);
    }
    exitProcess(0);
  }).detach();
  return ok();
}

// Says that the browser page was closed. api() has already set lastSeen for this very request, so
// seen is the time of the goodbye, or of a request that came in just after it. farewell gets that
// time to work with and 10 s.
Value bye(app& a) {
  if (ownWindow(a)) return ok();
  clock::time_point seen;
  {
    std::lock_guard lock(a.mu);
    seen = a.lastSeen;
  }
  std::thread([&a, seen] {
    a.farewell(seen, 10s, [] {
      std::fputs("page closed, exiting\n", stderr);
      exitProcess(0);
    });
  }).detach();
  return ok();
}

struct linkBody {
  std::string url;
};
void fromJSON(const core::json::Reader& r, linkBody& b) { r("url", b.url); }

core::Result<Value> openLink(const Request& req) {
  auto text = req.body();
  if (!text) return std::unexpected(text.error());
  auto body = core::json::decode<linkBody>(*text);
  if (!body) return std::unexpected(body.error());
  const std::string& url = body->url;
  if (!url.starts_with("https://") || url.find_first_of(" \"'<>\\\n\r\t") != std::string::npos) {
    return core::fail("only https:// links can be opened");
  }
  if (auto r = openBrowser(url); !r) return std::unexpected(r.error());
  return ok();
}

Value diagLogRoute(const Request& req) {
  // A body that can't be read is passed on as empty text, since this route has no error answer of
  // its own.
  auto text = req.body();
  return diagLog(text ? *text : std::string());
}

Value feedInfo(app& a) {
  feedStatus s = a.feed.snapshot();
  s.OwnWindow = ownWindow(a);
  return toJSON(s);
}

// Wraps an operation that can't fail.
template <class F>
Operation always(F f) {
  return [f = std::move(f)](const Request& req) -> core::Result<Value> { return f(req); };
}

}  // namespace

// The handlers keep a by reference, so it must outlive routes; serverURL is copied into the one
// that needs it.
void addAppRoutes(Routes& routes, app& a, const std::string& serverURL) {
  routes.handle("/", index);
  // The instance check: no token needed, and its "URL" carries none; a second start
  // reads the token from the instance file that only the user can read.
  routes.handle("/hello", [&a, serverURL](const Request&, Response& res) {
    writeJSON(res, Writer()
                       .put("App", kProduct)
                       .put("Calls", a.calls.load())
                       .put("PID", static_cast<int64_t>(::getpid()))
                       .put("URL", serverURL + "/")
                       .done());
  });
  routes.handle("/api/info", api(a, always([](const Request&) { return info(); })));
  routes.handle("/api/open-link", api(a, openLink));
  routes.handle("/api/quit", api(a, always([&a](const Request&) { return quit(a); })));
  routes.handle("/api/bye", api(a, always([&a](const Request&) { return bye(a); })));
  routes.handle("/api/show", api(a, always([&a](const Request&) { return showWindow(a); })));
  routes.handle("/api/log", api(a, always(diagLogRoute)));
  routes.handle("/api/feed", api(a, always([&a](const Request&) { return feedInfo(a); })));
  routes.handle("/api/prefs", api(a, [&a](const Request& req) { return savePrefs(a, req); }));
  routes.handle("/api/reveal", api(a, revealFile));
}

}  // namespace app
