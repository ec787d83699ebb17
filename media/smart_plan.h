// Getting a smart-extend plan for a source: the analysis decode, the process-wide
// cache of plans per file and output size, and the plans for screens with zones.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/app.h"
#include "core/result.h"
#include "media/analysis_cache.h"
#include "media/probe.h"
#include "media/smart.h"
#include "screens/options.h"
#include "screens/screens.h"

namespace media {

// Frames of one analysis (120 source frames) or one render must fit in this many bytes.
inline constexpr int64_t kSmartMemory = int64_t{3} << 29;  // 1.5 GiB

// Returns an error when a size is not positive, or when 120 analysis frames of
// srcW × h or one output frame of outW × h would pass kSmartMemory.
core::Result<> smartFits(int64_t srcW, int64_t outW, int64_t h);

// Decodes up to 30 s of the source at 4 frames a second and the target's height and
// returns the plan for the target's size. Not cancellable.
core::Result<SmartPlan> PlanSmart(const std::string& ffmpeg, const VideoInfo& v, const screens::Size& s);

// The key of a cached plan; mod and size stay 0 when the file can't be examined.
struct smartKey {
  std::string path;
  int64_t mod = 0;  // nanoseconds since 1970-01-01 UTC
  int64_t size = 0;
  screens::Size s;

  bool operator<(const smartKey& o) const {
    return std::tie(path, mod, size, s.W, s.H) < std::tie(o.path, o.mod, o.size, o.s.W, o.s.H);
  }
};

// A cached plan, or the error planning gave; failures are cached too.
struct smartResult {
  std::shared_ptr<const SmartPlan> plan;
  std::optional<core::Error> err;
};

// The process-wide plan cache. Its plans are shared and never changed.
analysisCache<smartKey, smartResult>& smartPlanCache();

// Returns the plan for the source at output size s, planned once per file and size
// with the application's ffmpeg.
core::Result<std::shared_ptr<const SmartPlan>> smartPlan(const app::app& a, const VideoInfo& v, const screens::Size& s);

// Returns the plan for one output of a job: the cached plan, or with blackout zones a
// new per-section plan (one plan carried across the zones for scrolling or wrapped
// content, else one per section) that belongs to the caller.
core::Result<std::shared_ptr<const SmartPlan>> smartPlanFor(const app::app& a, const VideoInfo& v,
                                                            const screens::Size& s, const screens::Options& o);

}  // namespace media
