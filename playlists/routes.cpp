/*
 * Answers JSON requests about playlists. Planning, saving and counting plays start from the same
 * decoded playlist request, opening from a path. Each handler here hands back the first error as
 * it got it, so an answer is built only once every step has succeeded. The last function binds the
 * handlers to their addresses.
 */
#include "playlists/routes.h"

#include "core/text.h"
#include "playlists/body.h"
#include "playlists/files.h"
#include "playlists/make.h"
#include "playlists/matchday.h"
#include "playlists/plan.h"
#include "playlists/playlog.h"
#include "playlists/report.h"

namespace playlists {

namespace {

using core::json::Value;

struct openReq {
  std::string Path;
};
void fromJSON(const core::json::Reader& r, openReq& b) { r("path", b.Path); }

// Cuts off what is below a millisecond instead of rounding: 1.9 ms after the clock's epoch gives
// 1.
int64_t unixMs(timePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

core::Result<Value> playlistPlanAPI(std::string_view body) {
  auto p = readPlaylistReq(body);
  if (!p) return std::unexpected(p.error());
  return toJSON(planPlaylist(std::move(*p)));
}

core::Result<Value> playlistSave(std::string_view body) {
  auto p = readPlaylistReq(body);
  if (!p) return std::unexpected(p.error());
  auto saved = savePlaylist(planPlaylist(std::move(*p)));
  if (!saved) return std::unexpected(saved.error());
  std::vector<std::string> files;
  for (const auto& f : saved->files) files.push_back(f.string());
  return core::json::Writer().put("folder", saved->folder.string()).put("files", files).done();
}

core::Result<Value> playlistOpen(std::string_view body) {
  auto req = core::json::decode<openReq>(body);
  if (!req) return std::unexpected(req.error());
  // The trimmed text serves only this test: a path of blanks is refused, any other goes to
  // loadPlaylist as sent, outer blanks included.
  if (core::jsTrim(req->Path).empty()) return core::fail("paste the full path to a .lsplaylist file");
  auto p = loadPlaylist(req->Path);
  if (!p) return std::unexpected(p.error());
  return core::json::Writer().put("playlist", *p).done();
}

core::Result<Value> playlistPlays(std::string_view body) {
  auto p = readPlaylistReq(body);
  if (!p) return std::unexpected(p.error());
  auto plays = readPlays(p->Match.Name, p->Match.Date, day(*p));
  if (!plays) return std::unexpected(plays.error());
  core::json::Writer w;
  w.put("count", plays->size());
  // front() and back() are undefined on an empty list, hence the test. Both times go by position,
  // so they rely on the order readPlays returns.
  if (!plays->empty()) w.put("first", unixMs(plays->front().at->when)).put("last", unixMs(plays->back().at->when));
  return w.done();
}

void playlistRoutes(app::Routes& routes, jobs::jobRunner& runner) {
  app::app& a = runner.a;
  routes.handle("/api/playlist/plan", app::withBody(a, playlistPlanAPI));
  routes.handle("/api/playlist/save", app::withBody(a, playlistSave));
  routes.handle("/api/playlist/open", app::withBody(a, playlistOpen));
  routes.handle("/api/playlist/plays", app::withBody(a, playlistPlays));
  routes.handle("/api/playlist/report", app::withBody(a, playlistReport));
  // The lambda keeps a reference to the runner, which must therefore outlive the registered
  // routes.
  routes.handle("/api/playlist/make",
                app::withBody(a, [&runner](std::string_view body) { return playlistMake(runner, body); }));
}

}  // namespace playlists
