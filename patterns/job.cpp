/*
 * Turns a planned pattern into a part the job runner can list and run. patternJobPart moves the
 * job into a patternPart, whose records() gives the waiting record and whose run() hands over to
 * runPattern. That marks the record as running, draws and encodes from its own prepared copy of
 * the generator, and ends the run as done or failed.
 */
#include "patterns/job.h"

#include <exception>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/text.h"
#include "jobs/output_run.h"
#include "jobs/runner.h"
#include "jobs/slot.h"
#include "media/probe.h"
#include "patterns/encode.h"
#include "screens/formats.h"

namespace patterns {

namespace {

// An unknown kind is shown by its raw name, and a format that does not parse as MP4. Seconds are
// frames ÷ fps, so the text gives the real, rounded length.
std::string specOf(const patternJob& j) {
  const patternGen& g = j.gen;
  const Pattern& p = g.p;
  const patternKind* k = findKind(p.Kind);
  std::string title = k ? std::string(k->longTitle) : p.Kind;
  if (p.Kind == "modules" || p.Kind == "grid") {
    title += fmt::format(", {} × {} px modules", p.ModuleW, p.ModuleH);
    if (p.CabW > 0 && p.CabH > 0) title += fmt::format(" in {} × {} cabinets", p.CabW, p.CabH);
  } else if (p.Kind == "sync") {
    title += ", LTC on the right channel";
  }
  auto set = screens::parseFormat(j.opt.Format);
  std::string spec = fmt::format("{} · {} fps · {} s · {}", title, media::fmtFPS(g.fps),
                                 media::fmtFPS(double(g.frames) / g.fps), set ? set->Label() : "MP4");
  if (g.stripe)
    spec += fmt::format(" · {} × {} striped into {} rows", core::thousands(uint64_t(g.w)),
                        core::thousands(uint64_t(g.h)), g.stripe->Rows());
  return spec;
}

class patternPart : public jobs::customPart {
 public:
  explicit patternPart(patternJob j) : job_(std::move(j)) {}
  std::vector<jobs::outputState> records() const override { return {patternOutput(job_)}; }
  std::string planLine() const override {
    const auto size = job_.gen.outSize();
    return fmt::format("Test pattern {} × {}: {}", size.W, size.H, fmt::join(jobs::baseNames(job_.outs.list()), ", "));
  }
  void run(jobs::jobRunner& runner, std::stop_token stop, const jobs::jobPart& part) override {
    runPattern(runner, stop, part.first, job_);
  }

 private:
  patternJob job_;
};

}  // namespace

jobs::outputState patternOutput(const patternJob& j) {
  const patternGen& g = j.gen;
  jobs::outputState o;
  o.Size = g.outSize();
  o.Screens = j.screens;
  o.Files = j.outs.list();
  // The first listed file also stands as the record's main path; with no files the path stays
  // empty.
  if (!o.Files.empty()) o.Path = o.Files.front();
  o.Spec = specOf(j);
  o.Weight = jobs::workOf(o.Size.W, o.Size.H, g.fps, double(g.frames) / g.fps);
  o.Status = jobs::OutputStatus::Waiting;
  return o;
}

void runPattern(jobs::jobRunner& runner, std::stop_token stop, int k, const patternJob& j) {
  const patternGen& g = j.gen;  // planned: the pictures are drawn into a copy below
  jobs::outputRun run(runner, k);
  if (g.stripe) app::logf(app::kStep, "Test pattern {}, {} × {} striped", g.stripe->Name, g.w, g.h);
  else app::logf(app::kStep, "Test pattern {} × {}", g.w, g.h);
  jobs::setRecord(runner, k, [](jobs::outputState& rec) {
    rec.Status = jobs::OutputStatus::Running;
    rec.Stage = "Drawing and encoding the pattern";
  });
  std::optional<core::Error> failed;
  try {
    // A job with a HAP output needs the ffmpeg kept for that format.
    const std::string& ff = j.outs.HAP.empty() ? runner.a.ffmpeg : runner.a.ffmpegHap;
    // This part's pictures live only while it runs.
    patternGen drawn = g;
    drawn.prepare();
    if (auto made = makePattern(stop, ff, drawn, jobs::progressInto(runner, k), j.opt, run.stage(j.outs)); !made)
      failed = made.error();
  } catch (const std::exception& e) { failed = core::Error{e.what()}; }
  // Errors returned and exceptions thrown both arrive here, so the run is closed exactly once
  // either way.
  if (failed) run.fail(*failed, fmt::format("✗ test pattern {} × {} failed: {}", g.w, g.h, failed->message));
  else run.done(true);
}

jobs::jobPart patternJobPart(patternJob j) {
  jobs::jobPart part;
  // The name must be read before j is moved from on the next line.
  part.name = j.name;
  part.custom = std::make_shared<patternPart>(std::move(j));
  return part;
}

}  // namespace patterns
