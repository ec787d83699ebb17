/*
 * Turns job requests from JSON into structs and probe results, output records and job state back
 * into JSON, and holds small sums shared by the code that runs jobs. The keys are the format
 * clients see, so they must stay as they are even when a field is renamed.
 */
#include "jobs/records.h"

#include <algorithm>
#include <filesystem>

namespace jobs {

using core::json::Value;
using core::json::Writer;

void fromJSON(const core::json::Reader& r, fullPick& p) {
  r("venue", p.Venue);
  r("name", p.Name);
}

void fromJSON(const core::json::Reader& r, jobRequest& j) {
  r("path", j.Path);
  r("outDir", j.OutDir);
  r("screens", j.Screens);
  r("sizes", j.Sizes);
  r("options", j.Options);
  r("previewVideo", j.PreviewVideo);
  r("stripped", j.Stripped);
  r("stripStart", j.StripStart);
  r("at", j.At);
  r("fullLengths", j.FullLengths);
}

Value toJSON(const probeResult& p) {
  return Writer()
      .put("info", p.Info)
      .put("background", p.Background)
      .put("scroll", p.Scroll)
      .put("level", p.Level)
      .done();
}

// Keys written with put are present in every record, while those with omitEmpty may be missing, so
// a reader must allow for their absence.
Value toJSON(const outputState& o) {
  return Writer()
      .put("size", o.Size)
      .omitEmpty("screens", o.Screens)
      .omitEmpty("spec", o.Spec)
      .put("path", o.Path)
      .put("files", o.Files)
      .put("layout", o.Layout)
      .put("progress", o.Progress)
      .put("status", o.Status)
      .put("mode", o.Mode)
      .omitEmpty("note", o.Note)
      .omitEmpty("error", o.Error)
      .omitEmpty("stage", o.Stage)
      .omitEmpty("weight", o.Weight)
      .omitEmpty("source", o.Source)
      .done();
}

Value toJSON(const jobState& j) {
  return Writer()
      .put("running", j.Running)
      .put("outputs", j.Outputs)
      .omitEmpty("started", j.Started)
      .omitEmpty("finished", j.Finished)
      .omitEmpty("now", j.Now)
      .done();
}

// Pixels times frames, with floors of 1 frame a second and half a second. A 1920 × 1080 output
// with rate 0 and 0.2 seconds counts as 2,073,600 × 1 × 0.5 = 1,036,800, so an unknown rate or
// length never makes the work zero, which mainShare relies on when it divides.
double workOf(int64_t w, int64_t h, double fps, double duration) {
  return double(w) * double(h) * std::max(fps, 1.0) * std::max(duration, 0.5);
}

// A target without a duration of its own counts with the source's: durations 0 and 25 over a 10
// second source give 25. No targets give 0.
double longest(const media::VideoInfo& src, const std::vector<screens::target>& targets) {
  double best = 0;
  for (const auto& t : targets) best = std::max(best, t.Opt.Duration > 0 ? t.Opt.Duration : src.Duration);
  return best;
}

std::vector<std::string> baseNames(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const auto& p : paths) out.push_back(std::filesystem::path(p).filename().string());
  return out;
}

}  // namespace jobs
