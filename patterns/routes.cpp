#include "patterns/routes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/base64.h"
#include "jobs/slot.h"
#include "patterns/job.h"
#include "patterns/request.h"
#include "screens/safename.h"

namespace patterns {

namespace {

namespace stdfs = std::filesystem;
using core::json::Value;

struct previewBody {
  screens::Screen Screen;
  std::optional<patternFull> Full;
  patterns::Pattern Pattern;
};
void fromJSON(const core::json::Reader& r, previewBody& b) {
  r("screen", b.Screen);
  r("full", b.Full);
  r("pattern", b.Pattern);
}

// The frame a preview shows: halfway through the moving test, the 50 % grey field,
// the middle of the moving kinds, else the first (the still).
int64_t previewFrame(const patternGen& g) {
  const Pattern& p = g.p;
  int64_t n = 0;
  if (p.Kind == "test" && p.MoveSecs > 0) n = g.frames - std::llround(p.MoveSecs * g.fps * 0.5);
  else if (p.Kind == "uniform" && g.steps.size() > 1) n = g.steps.front().n;
  else if (p.Kind == "sync" || p.Kind == "motion" || p.Kind == "slate") n = g.frames / 2;
  return std::clamp<int64_t>(n, 0, std::max<int64_t>(g.frames - 1, 0));
}

template <class F>
app::RawHandler withBody(app::app& a, F f) {
  return app::api(a, [f](const app::Request& req) -> core::Result<Value> {
    auto body = req.body();
    if (!body) return std::unexpected(body.error());
    return f(*body);
  });
}

}  // namespace

core::Result<Value> patternStart(app::app& a, std::string_view body) {
  auto req = core::json::decode<patternRequest>(body);
  if (!req) return std::unexpected(req.error());
  std::string folder = defaultPatternFolder();
  if (folder.empty()) return core::fail("can't find the Documents folder to save test patterns in");
  if (std::string sub = screens::safeName(req->Folder); !sub.empty()) folder = (stdfs::path(folder) / sub).string();

  auto parts = patternParts(folder, *req);
  if (!parts) return std::unexpected(parts.error());
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  if (ec) return core::failf("can't make the folder {}: {}", folder, ec.message());

  std::vector<jobs::jobPart> jobParts;
  jobParts.reserve(parts->size());
  for (auto& j : *parts) jobParts.push_back(patternJobPart(std::move(j)));
  return jobs::runJob(a, std::move(jobParts));
}

core::Result<Value> patternPreview(std::string_view body) {
  auto b = core::json::decode<previewBody>(body);
  if (!b) return std::unexpected(b.error());
  auto p = norm(b->Pattern);
  if (!p) return std::unexpected(p.error());

  std::optional<patternGen> g;
  double defaultLen = 30;
  if (b->Full) {
    auto made = gen(*b->Full, *p);
    if (!made) return std::unexpected(made.error());
    g = std::move(made->gen);
    if (b->Full->Len > 0) defaultLen = b->Full->Len;
  } else {
    const screens::Screen& s = b->Screen;
    if (s.W < 8 || s.W > 65536 || s.H < 8 || s.H > 16384) return core::fail("no preview for this size");
    g = screenGen(*p, s, stdfs::path(patternBase("", *p, s)).filename().string());
    if (s.Len > 0) defaultLen = s.Len;
  }
  if (g->frames < 1) return core::fail("the test pattern needs to be at least one frame long");

  auto png = g->pngFit(previewFrame(*g), isTall(g->w, g->h) ? 2048 : 0);
  if (!png) return std::unexpected(png.error());
  return core::json::Writer()
      .put("fps", g->fps)
      .put("png", "data:image/png;base64," + core::base64Encode(*png))
      .put("secs", secs(*p, defaultLen))
      .done();
}

void addPatternRoutes(app::Routes& routes, app::app& a) {
  routes.handle("/api/pattern/start", withBody(a, [&a](std::string_view body) { return patternStart(a, body); }));
  routes.handle("/api/pattern/preview", withBody(a, [](std::string_view body) { return patternPreview(body); }));
}

}  // namespace patterns
