/*
 * Renders preview sheets into the runner's store and serves or saves their pages from there. A
 * call to preview comes first: the id it answers is what previewImage and previewSave look up, and
 * both fail once newer renders have pushed that shot out. The thumbnail route doesn't touch the
 * store.
 */
#include "jobs/preview_routes.h"

#include <algorithm>
#include <charconv>

#include "jobs/preview_store.h"
#include "jobs/requests.h"
#include "jobs/runner.h"
#include "jobs/thumb.h"
#include "media/preview_frames.h"
#include "media/preview_items.h"

namespace jobs {

namespace {

// A decimal integer; missing or unreadable counts as 0.
int64_t queryInt(const app::Request& req, const std::string& key) {
  const std::string v = req.query(key);
  int64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be the number: "12" gives 12, while "12x" stops early and gives 0. A
  // missing page therefore means the first one, and a missing id matches no shot, as ids start at
  // 1.
  return ec == std::errc() && end == v.data() + v.size() ? n : 0;
}

void writePNG(app::Response& res, const std::string& png) {
  res.status = 200;
  res.setHeader("Cache-Control", "no-store");
  res.setContent(png, "image/png");
}

struct saveBody {
  int64_t id = 0;
  int64_t page = 0;
};
void fromJSON(const core::json::Reader& r, saveBody& b) {
  r("id", b.id);
  r("page", b.page);
}

}  // namespace

core::Result<core::json::Value> preview(jobRunner& r, std::string_view body) {
  app::app& a = r.a;
  auto job = readJob(a, body);
  if (!job) return std::unexpected(job.error());
  const auto& [req, src, targets] = *job;

  // Taken after the request is read, so a bad request fails without waiting; from here on previews
  // render one at a time.
  std::lock_guard lock(r.renderLock);
  auto items = media::previewItems(a, src, targets, src.Path);
  const int64_t pages = media::layoutPreview(items);
  const double length = longest(src, targets);
  // With a length of 60, a moment of 75 becomes 60 and -2 becomes 0. The length is never negative,
  // which clamp needs.
  const double at = std::clamp(req.At, 0.0, length);
  auto still = media::previewStill(a, src, items, pages, at);
  if (!still) return std::unexpected(still.error());

  auto stem = outName(src.Path, req.OutDir);
  // Only a finished render reaches the store, so a failure uses up no id and pushes out no older
  // shot.
  const int64_t id = r.previews.add(stem ? *stem : src.Path, std::move(*still));
  return core::json::Writer()
      .put("id", id)
      .put("pages", pages)
      .put("duration", length)
      .put("at", at)
      .put("items", items)
      .done();
}

void previewImage(jobRunner& r, const app::Request& req, app::Response& res) {
  if (!r.a.authorized(req)) return app::plainError(res, 403, "forbidden");
  auto hit = r.previews.previewPage(queryInt(req, "id"), queryInt(req, "page"));
  if (!hit) return app::plainError(res, 404, "no preview");
  // The hit shares ownership of its shot, so the bytes stay valid even if a new render retires it
  // meanwhile.
  writePNG(res, *hit->png);
}

core::Result<core::json::Value> previewSave(jobRunner& r, std::string_view body) {
  auto b = core::json::decode<saveBody>(body);
  if (!b) return std::unexpected(b.error());
  auto file = savePreview(r.previews, b->id, b->page);
  if (!file) return std::unexpected(file.error());
  return core::json::Writer().put("path", *file).done();
}

void thumb(const app::app& a, const app::Request& req, app::Response& res) {
  if (!a.authorized(req)) return app::plainError(res, 403, "forbidden");
  auto png = thumbPNG(a.ffmpeg, req.query("path"), req.query("at"));
  if (!png) return app::plainError(res, 404, "no frame");
  writePNG(res, *png);
}

}  // namespace jobs
