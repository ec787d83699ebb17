// The plan cache and the plans for screens with blackout zones.
#include "app/diag.h"
#include "media/filestamp.h"
#include "media/smart_plan.h"
#include "screens/gap_layout.h"
#include "screens/gaps.h"

namespace media {

// Plans are looked up in one process-wide cache before they are computed, and a screen with gaps
// gets a composite built from such plans. smartPlanFor hands a screen without gaps straight to
// smartPlan; otherwise it asks smartPlan for one wide picture or for one plan per section and
// records where their columns land. Failures are stored like plans, so asking again for the same
// file and size can return the error without a new analysis.
analysisCache<smartKey, smartResult>& smartPlanCache() {
  static analysisCache<smartKey, smartResult> cache;
  return cache;
}

core::Result<std::shared_ptr<const SmartPlan>> smartPlan(const app::app& a, const VideoInfo& v,
                                                         const screens::Size& s) {
  smartKey key{v.Path, 0, 0, s};
  // The stamp is part of the key, so a file rewritten under the same path gets a new key. Without
  // a stamp both fields stay 0, and path and size alone decide.
  if (auto st = stampOf(v.Path)) key.mod = st->mod, key.size = st->size;
  auto answer = [](const smartResult& r) -> core::Result<std::shared_ptr<const SmartPlan>> {
    if (r.err) return std::unexpected(*r.err);
    return r.plan;
  };
  if (auto found = smartPlanCache().find(key)) return answer(*found);

  app::logf(app::kStep, "Analysing the design for smart extend to {} × {}…", s.W, s.H);
  smartResult r;
  if (auto plan = PlanSmart(a.ffmpeg, v, s)) {
    r.plan = std::make_shared<const SmartPlan>(std::move(*plan));
    app::logf(app::kInfo, "{} × {}: {}", s.W, s.H, r.plan->Describe());
  } else {
    r.err = plan.error();
    app::logf(app::kWarn, "Smart extend to {} × {} isn't possible: {}", s.W, s.H, r.err->message);
  }
  smartPlanCache().store(key, r);
  return answer(r);
}

core::Result<std::shared_ptr<const SmartPlan>> smartPlanFor(const app::app& a, const VideoInfo& v,
                                                            const screens::Size& s, const screens::Options& o) {
  if (!screens::hasGaps(s.W, o.Gaps)) return smartPlan(a, v, s);
  const std::vector<screens::segment> secs = screens::sections(s.W, o.Gaps);
  if (secs.empty()) return core::fail("the blackout zones cover the whole screen");

  auto out = std::make_shared<SmartPlan>();
  out->H = static_cast<int>(s.H);
  out->OutW = static_cast<int>(s.W);
  if (o.Content == screens::ContentKind::Scrolling || o.Fit == screens::FitMode::Wrap) {
    // One picture runs on from section to section as if the zones were not there.
    const int64_t width = screens::layoutWidths(s, o).at(0);
    auto plan = smartPlan(a, v, {width, s.H});
    if (!plan) return std::unexpected(plan.error());
    smartPart part{*plan, {}, {}};
    int64_t from = 0;
    for (const screens::segment& sec : secs) {
      // from counts columns of the picture and sec.X columns of the screen, so nothing of the
      // picture is lost under a zone. Sections 500 wide at 0 and 700 give {0, 0, 500} and {500,
      // 700, 500}.
      part.segs.push_back({static_cast<int>(from), static_cast<int>(sec.X), static_cast<int>(sec.W)});
      from += sec.W;
    }
    out->parts.push_back(std::move(part));
  } else {
    for (size_t i = 0; i < secs.size(); ++i) {
      auto plan = smartPlan(a, v, {secs[i].W, s.H});
      if (!plan) return core::failf("section {} ({} px): {}", i + 1, secs[i].W, plan.error().message);
      out->parts.push_back({*plan, {{0, static_cast<int>(secs[i].X), static_cast<int>(secs[i].W)}}, {}});
    }
  }
  // The encoder sizes its decoded frames by the composite's own SrcW. secs was not empty, so
  // parts[0] exists.
  out->SrcW = out->parts[0].plan->SrcW;
  out->Period = out->parts[0].plan->Period;
  return std::shared_ptr<const SmartPlan>(std::move(out));
}

}  // namespace media
