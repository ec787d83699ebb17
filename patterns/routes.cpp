#include "patterns/routes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/base64.h"
#include "jobs/job_task.h"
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

// A preview is the file's frame: drawn at the screen's own size, so its texts, numbers and marks
// are the file's, and then fitted. Drawing takes about 10 bytes a pixel at its peak (a still's
// canvas, its copy and the frame), so full size is kept to 8192 × 4096 pixels; a bigger screen is
// drawn by a generator of the shrunk size, its ruler stating the screen's own size, which keeps a
// 65536 × 16384 preview in bounds.
constexpr int64_t kFullSizePixels = 8192 * 4096;

// The largest preview answered, in pixels (2048 × 2048).
constexpr int64_t kPreviewPixels = 2048 * 2048;

int64_t scaled(int64_t v, double f) { return std::max<int64_t>(1, std::llround(double(v) * f)); }

// Returns the screen (and pattern) with every pixel measure scaled by f: the picture
// keeps its layout, zones and cabinets at the smaller size.
screens::Screen scaledScreen(screens::Screen s, double f) {
  s.W = std::max<int64_t>(8, scaled(s.W, f));
  s.H = std::max<int64_t>(8, scaled(s.H, f));
  for (auto& g : s.Gaps) g.From = std::llround(double(g.From) * f), g.To = std::llround(double(g.To) * f);
  for (auto& c : s.Cabs) {
    c.W = scaled(c.W, f), c.H = c.H > 0 ? scaled(c.H, f) : 0;
    c.MW = c.MW > 0 ? scaled(c.MW, f) : 0, c.MH = c.MH > 0 ? scaled(c.MH, f) : 0;
  }
  for (auto& r : s.CabRows) r.H = scaled(r.H, f);
  return s;
}

// Returns the size a preview of a picture of size is answered at: tall pictures fitted
// into 2048 pixels, others whole, and either shrunk further to the pixel cap.
screens::Size previewSize(screens::Size size, bool tall) {
  double f = 1;
  if (tall && std::max(size.W, size.H) > 2048) f = 2048.0 / double(std::max(size.W, size.H));
  const double px = double(size.W) * double(size.H) * f * f;
  if (px > double(kPreviewPixels)) f *= std::sqrt(double(kPreviewPixels) / px);
  return {std::max<int64_t>(1, int64_t(double(size.W) * f)), std::max<int64_t>(1, int64_t(double(size.H) * f))};
}

}  // namespace

core::Result<Value> patternStart(jobs::jobRunner& runner, std::string_view body) {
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
  return jobs::runJob(runner, std::move(jobParts));
}

core::Result<Value> patternPreview(std::string_view body) {
  auto b = core::json::decode<previewBody>(body);
  if (!b) return std::unexpected(b.error());
  auto p = norm(b->Pattern);
  if (!p) return std::unexpected(p.error());

  std::optional<patternGen> g;
  double defaultLen = 30;
  int64_t largest = 0;
  if (b->Full) {
    auto made = gen(*b->Full, *p);
    if (!made) return std::unexpected(made.error());
    g = std::move(made->gen);
    if (b->Full->Len > 0) defaultLen = b->Full->Len;
    // The full-length formats are a fixed table of ribbons well below the pixel cap.
    if (isTall(g->w, g->h)) largest = 2048;
  } else {
    const screens::Screen& s = b->Screen;
    if (s.W < 8 || s.W > 65536 || s.H < 8 || s.H > 16384) return core::fail("no preview for this size");
    const std::string file = stdfs::path(patternBase("", *p, s)).filename().string();
    const screens::Size shown = previewSize({s.W, s.H}, isTall(s.W, s.H));
    if (s.W * s.H > kFullSizePixels) {
      const double f = double(shown.W) / double(s.W);
      Pattern small = *p;
      small.ModuleW = scaled(small.ModuleW, f), small.ModuleH = scaled(small.ModuleH, f);
      g = screenGen(small, scaledScreen(s, f), file);
      g->named = {s.W, s.H};
    } else {
      g = screenGen(*p, s, file);
      if (shown.W < s.W) largest = std::max(shown.W, shown.H);
    }
    if (s.Len > 0) defaultLen = s.Len;
  }
  if (g->frames < 1) return core::fail("the test pattern needs to be at least one frame long");

  g->prepare();
  auto png = g->pngFit(previewFrame(*g), largest);
  if (!png) return std::unexpected(png.error());
  return core::json::Writer()
      .put("fps", g->fps)
      .put("png", "data:image/png;base64," + core::base64Encode(*png))
      .put("secs", secs(*p, defaultLen))
      .done();
}

void addPatternRoutes(app::Routes& routes, jobs::jobRunner& runner) {
  app::app& a = runner.a;
  routes.handle("/api/pattern/start",
                app::withBody(a, [&runner](std::string_view body) { return patternStart(runner, body); }));
  routes.handle("/api/pattern/preview", app::withBody(a, [](std::string_view body) { return patternPreview(body); }));
}

}  // namespace patterns
