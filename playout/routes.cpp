/*
 * Binds each playout path to a small handler that passes the body or query on to the controller,
 * or to a helper here that serves the output page, streams a clip or drives the output window. The
 * page and clip handlers test authorization themselves; the JSON routes go through app::api or
 * app::withBody. Opening an output runs from the posted JSON through the display lookup and the
 * address check to the window, and the controller hears of it last. The handlers keep references
 * to the app and the controller, so both must outlive the routes.
 */
#include "playout/routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app/diag.h"
#include "app/window.h"
#include "playout/controller.h"
#include "playout/pick.h"
#include "playout/playlist.h"
#include "playout/screen.h"
#include "ui/embedded.h"

namespace playout {

using core::json::Value;
using core::json::Writer;

namespace {

constexpr std::string_view kMediaPrefix = "/playout/media/";

// Decides how the output is shown: with a main window the program opens its own output window,
// without one the desk is given a URL instead.
bool ownWindow(app::app& a) { return app::mainWindow(a).exists(); }

// Base is used only when the program has its own window. With Windowed set, Display is not looked
// up, though it is still passed on to the window.
struct openBody {
  int64_t Display = 0;
  bool Windowed = false;
  std::string Base;
};
void fromJSON(const core::json::Reader& r, openBody& b) {
  r("display", b.Display);
  r("windowed", b.Windowed);
  r("base", b.Base);
}

void servePage(app::app& a, const app::Request& req, app::Response& res) {
  if (!a.authorized(req)) return app::plainError(res, 403, "forbidden");
  res.setHeader("Cache-Control", "no-store");
  res.setContent(std::string(ui::outputHtml()), "text/html; charset=utf-8");
}

// Streams a prepared clip in pieces; the player asks for byte ranges.
void serveMedia(app::app& a, const app::Request& req, app::Response& res) {
  if (!a.authorized(req)) return app::plainError(res, 403, "forbidden");
  std::string_view name = req.path();
  // The min keeps a path shorter than the prefix from being cut past its end: it becomes empty,
  // which mediaName refuses.
  name.remove_prefix(std::min(name.size(), kMediaPrefix.size()));
  auto cache = playCacheDir();
  // The name is checked before it is joined to the cache directory. Only hex digits may stand
  // before ".mp4", so no slash or ".." can lead out of that directory.
  if (!mediaName(name) || !cache) return app::plainError(res, 404, "404 page not found");
  const std::string path = (*cache / std::string(name)).string();
  ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // in use: the cleaner keeps it
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // A directory can be opened read-only too, hence the regular-file test. Nothing owns the
  // descriptor yet, so this branch closes it by hand.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return app::plainError(res, 404, "404 page not found");
  }
  // The provider runs after this function has returned, so the descriptor is shared with it and
  // closed when the last copy of the lambda goes.
  auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  res.setHeader("Cache-Control", "no-store");
  res.setProvider(static_cast<uint64_t>(st.st_size), "video/mp4",
                  [file](uint64_t offset, uint64_t length, app::BodySink& sink) {
                    // One call sends at most 64 KiB, so a longer range needs further calls: 150000
                    // bytes go out as 65536, 65536 and 18928. pread takes its own offset and
                    // leaves the file position alone, so no call depends on an earlier one.
                    char buf[65536];
                    size_t n = static_cast<size_t>(std::min<uint64_t>(length, sizeof buf));
                    ssize_t got = ::pread(*file, buf, n, static_cast<off_t>(offset));
                    // Zero means the end of the file, for instance when it shrank after fstat; the
                    // announced size can no longer be met, so this counts as a failure like a read
                    // error.
                    if (got <= 0) return false;
                    return sink.write(std::string_view(buf, static_cast<size_t>(got)));
                  });
}

Value displays(app::app& a) { return Writer().put("displays", listDisplays()).put("native", ownWindow(a)).done(); }

}  // namespace

core::Result<std::string> pageBase(std::string_view base) {
  if (base.ends_with('/')) base.remove_suffix(1);
  std::string_view port = base;
  for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:"}) {
    if (base.starts_with(prefix)) port = base.substr(prefix.size());
  }
  // Only a port may follow: "http://127.0.0.1:1@elsewhere" would take the token to
  // another host. A second trailing "/" may stay.
  if (port.ends_with('/')) port.remove_suffix(1);
  if (port.size() == base.size() || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string_view::npos) {
    return core::fail("bad page address");
  }
  return std::string(base);
}

bool mediaName(std::string_view name) {
  // 28 is 24 digits plus the four characters of ".mp4". With the length settled first, the
  // substring below covers everything before the extension.
  if (name.size() != 28 || !name.ends_with(".mp4")) return false;
  return name.substr(0, 24).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

core::Result<Value> openOutput(app::app& a, controller& p, std::string_view body) {
  auto b = core::json::decode<openBody>(body);
  if (!b) return std::unexpected(b.error());
  // The desk gets a relative URL carrying the token; the posted base is not looked at and the
  // controller is not told of an opening.
  if (!ownWindow(a)) return Writer().put("native", false).put("url", "/output?t=" + a.token).done();
  std::string label = "a window";
  if (!b->Windowed) {
    auto list = listDisplays();
    // Looked up afresh, because a screen may have been unplugged since the desk fetched its list.
    auto d = std::find_if(list.begin(), list.end(), [&](const PlayDisplay& x) { return x.ID == b->Display; });
    if (d == list.end()) return core::fail("that screen isn't plugged in any more: pick it again");
    label = fmt::format("{} ({} × {})", d->Name, d->W, d->H);
  }
  // Checked before the token is appended, so a refused address never has the token attached.
  auto base = pageBase(b->Base);
  if (!base) return std::unexpected(base.error());
  if (auto r = openOutputWindow(b->Display, b->Windowed, *base + "/output?t=" + a.token + "&native=1"); !r)
    return std::unexpected(r.error());
  // Told only after the window accepted the request; an earlier failure leaves the controller's
  // output state as it was.
  p.outputOpened(b->Windowed, label);
  app::logf(app::kOk, "Playout: output opened on {}", label);
  return Writer().put("native", true).done();
}

// The controller is told even without a window of our own, since the output may then be a page
// opened from the URL.
Value closeOutput(app::app& a, controller& p) {
  if (ownWindow(a)) hideOutputWindow();
  p.closeFromDesk();
  return Writer().put("ok", true).done();
}

void addPlayoutRoutes(app::Routes& routes, app::app& a, controller& p) {
  // The cleaner runs first, so that the first refresh never calls a clip ready whose
  // video is about to be removed.
  cleanPlayCache();
  p.start();
  // The output window is never deleted and keeps this callback, so p must live as long as the
  // process.
  startOutputWindow(a, [&p] { p.outputClosed(); });

  routes.handle("/output", [&a](const app::Request& req, app::Response& res) { servePage(a, req, res); });
  // serveMedia strips this same prefix from the path, so both uses must go on sharing the
  // constant.
  routes.handle(std::string(kMediaPrefix),
                [&a](const app::Request& req, app::Response& res) { serveMedia(a, req, res); });
  routes.handle("/api/playout/state",
                app::api(a, [&p](const app::Request&) -> core::Result<Value> { return p.state(); }));
  // The probe lets a waiting request end once its client has left. It refers to req, so the
  // controller must not keep it after wait returns.
  routes.handle("/api/playout/wait", app::api(a, [&p](const app::Request& req) -> core::Result<Value> {
                  return p.wait(req.query("ver"), [&req] { return req.clientGone(); });
                }));
  routes.handle("/api/playout/show", app::withBody(a, [&p](std::string_view b) { return p.setShow(b); }));
  routes.handle("/api/playout/go", app::withBody(a, [&p](std::string_view b) { return p.goCmd(b); }));
  routes.handle("/api/playout/report", app::withBody(a, [&p](std::string_view b) { return p.report(b); }));
  routes.handle("/api/playout/pick", app::withBody(a, [&p](std::string_view b) { return pick(p, b); }));
  routes.handle("/api/playout/displays",
                app::api(a, [&a](const app::Request&) -> core::Result<Value> { return displays(a); }));
  routes.handle("/api/playout/output/open",
                app::withBody(a, [&a, &p](std::string_view b) { return openOutput(a, p, b); }));
  routes.handle("/api/playout/output/close",
                app::api(a, [&a, &p](const app::Request&) -> core::Result<Value> { return closeOutput(a, p); }));
  routes.handle("/api/playout/send", app::withBody(a, [&p](std::string_view b) { return p.setSend(b); }));
  routes.handle("/api/playout/refresh",
                app::api(a, [&p](const app::Request&) -> core::Result<Value> { return p.refresh(); }));
  // Registered here rather than with the playlist routes: the playlists do not depend on the playout.
  routes.handle("/api/playout/playlist", app::withBody(a, [&p](std::string_view b) { return playoutPlaylist(p, b); }));
}

}  // namespace playout
