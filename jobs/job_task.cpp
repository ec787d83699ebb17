/*
 * Turns a job's parts into progress records and works through them on one background thread.
 * runJob claims the slot and lays out the records under the lock, logs the plan and starts
 * jobTask. That calls runPart for each part in order until a stop is asked for, turns exceptions
 * into failed records, and finally clears the running flag and closes records still open. Parts
 * find their records by index, so the list's order must not change during a job.
 */
#include "jobs/job_task.h"

#include <cmath>
#include <exception>
#include <stop_token>
#include <thread>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/text.h"
#include "jobs/part.h"
#include "jobs/runner.h"
#include "jobs/slot.h"
#include "media/encode.h"
#include "media/preview_frames.h"
#include "media/strip.h"

namespace jobs {

namespace {

using core::json::Value;

// Sets Running in the job state and in the core's view of the slot together.
void setRunning(jobRunner& r, bool on) {
  // Both callers hold r.a.mu, so nobody reading under that lock sees the two flags differ.
  r.slot.Running = on;
  r.a.job.Running = on;
}

std::string joined(const std::vector<std::string>& v) { return fmt::format("{}", fmt::join(v, ", ")); }

void appendVideoRecords(jobPart& p, bool manyVideos, std::vector<outputState>& out) {
  for (const auto& t : p.targets) {
    double r = media::encodeRate(p.info, t.Opt);
    double d = t.Opt.Duration > 0 ? t.Opt.Duration : p.info.Duration;
    outputState o;
    o.Size = t.Size;
    for (const auto& s : t.Screens)
      if (auto l = s.Label(); !l.empty()) o.Screens.push_back(l);
    o.Spec = t.Spec(p.info.FPS);
    o.Files = t.files(p.name);
    bool strip = stripFits(p.req, t.Size);
    if (strip) {
      // These names go after the target's own files, so Path still takes the first of those.
      auto [own, more] = screens::filesFor(p.name, t);
      for (const auto& f : media::strippedFor(own).list()) o.Files.push_back(f);
      for (const auto& b : more)
        for (const auto& f : media::strippedFor(b).list()) o.Files.push_back(f);
    }
    if (!o.Files.empty()) o.Path = o.Files.front();
    o.Layout = media::PlanLayout(p.info, t.Size, t.Opt);
    o.Weight = workOf(t.Size.W, t.Size.H, r, d);
    // Smart fit counts half as much again. The strip's share is added afterwards and isn't scaled:
    // a base of 10 becomes 15, then gains 0.6 of the work for 1920 × 1080 at the same rate and
    // length.
    if (media::ResolveMode(p.info, t.Size, t.Opt) == screens::FitMode::Smart) o.Weight *= 1.5;
    if (strip) o.Weight += 0.6 * workOf(1920, 1080, r, d);
    if (manyVideos) o.Source = p.info.Name;
    o.Status = OutputStatus::Waiting;
    out.push_back(std::move(o));
  }
  if (!p.req.PreviewVideo) return;
  // Taken before the push, so it is the preview record's own index: 3 when three target records
  // come before it.
  p.pv = int(out.size());
  double r1 = p.targets.empty() ? media::encodeRate(p.info, {}) : media::encodeRate(p.info, p.targets.front().Opt);
  outputState o;
  o.Size = {1920, 1080};
  o.Screens = {"Preview video"};
  o.Spec = "MP4, for checking and sign-off";
  o.Files = media::previewVideoFiles(p.name, 1);
  o.Path = o.Files.front();
  o.Weight = 0.5 * workOf(1920, 1080, r1, longest(p.info, p.targets));
  if (manyVideos) o.Source = p.info.Name;
  o.Status = OutputStatus::Waiting;
  out.push_back(std::move(o));
}

outputState stitchRecord(const stitchJob& s) {
  const auto& def = s.plan.Def;
  int64_t rows = def.Rows();
  auto set = screens::parseFormat(s.opt.Format);
  outputState o;
  o.Size = {def.Row, def.H * rows};
  o.Screens = {def.Name};
  o.Spec = fmt::format("{} fps · {} s · {} · {} × {} striped into {} rows", media::fmtFPS(s.fps),
                       media::fmtFPS(s.opt.Duration), set ? set->Label() : "MP4", core::thousands(uint64_t(def.W)),
                       core::thousands(uint64_t(def.H)), rows);
  o.Files = s.outs.list();
  if (!o.Files.empty()) o.Path = o.Files.front();
  o.Note = def.Note;
  o.Weight = workOf(def.Row, def.H * rows, s.fps, s.opt.Duration);
  o.Source = s.from;
  o.Status = OutputStatus::Waiting;
  return o;
}

void logPlan(const std::vector<jobPart>& parts) {
  for (const auto& p : parts) {
    if (p.custom) {
      app::logf(app::kStep, p.custom->planLine());
    } else if (p.stitch) {
      app::logf(app::kStep, "Then the {} from {}: {}", p.stitch->plan.Def.Name, p.stitch->from,
                joined(baseNames(p.stitch->outs.list())));
    } else {
      size_t n = p.targets.size();
      app::logf(app::kStep, "Making {} file set{} from {}", n, n == 1 ? "" : "s", p.info.Name);
      for (size_t i = 0; i < n; ++i) {
        const auto& t = p.targets[i];
        app::logf(app::kInfo, "{}. {} × {} · {} · {}", i + 1, t.Size.W, t.Size.H, t.Spec(p.info.FPS),
                  joined(baseNames(t.files(p.name))));
      }
    }
  }
}

// Ends the unfinished records of one part after its run threw: they fail with the
// exception's text, and the job goes on with the next part.
void failUnfinished(jobRunner& r, int from, int to, const std::string& why) {
  std::lock_guard lock(r.a.mu);
  auto& outs = *r.slot.Outputs;
  for (int k = from; k < to && k < int(outs.size()); ++k) {
    auto& o = outs[k];
    // Settled results stay as they are, so a file made before the exception still counts.
    if (o.Status == OutputStatus::Done || o.Status == OutputStatus::Error) continue;
    o.Status = OutputStatus::Error;
    o.Error = why;
  }
  app::logf(app::kErr, "✗ {}", why);
}

void jobTask(jobRunner& r, std::stop_source src, std::vector<jobPart> parts) {
  auto stop = src.get_token();
  for (size_t i = 0; i < parts.size(); ++i) {
    try {
      runPart(r, stop, parts[i]);
    } catch (const std::exception& e) {
      // Records lie in part order, so this part's range ends where the next part's begins. The
      // last part gets a huge bound, and the list's size limits the loop instead.
      int to = i + 1 < parts.size() ? parts[i + 1].first : int(1) << 30;
      failUnfinished(r, parts[i].first, to, e.what());
    } catch (...) {
      int to = i + 1 < parts.size() ? parts[i + 1].first : int(1) << 30;
      failUnfinished(r, parts[i].first, to, "unexpected failure");
    }
    // Later parts are never started after a stop; their records still say Waiting and are closed
    // as cancelled below.
    if (stop.stop_requested()) break;
  }
  {
    std::lock_guard lock(r.a.mu);
    auto& st = r.slot;
    // runJob tests this flag under the same lock, so no new job can replace the records before the
    // sweep below has closed them.
    setRunning(r, false);
    st.Finished = unixMillis();
    auto& outs = *st.Outputs;
    size_t done = 0;
    for (const auto& o : outs) done += o.Status == OutputStatus::Done;
    // Milliseconds to tenths of a second: 12345 becomes 123.45, rounds to 123 and gives 12.3.
    double secs = std::round(double(st.Finished - st.Started) / 100.0) / 10.0;
    app::logf(app::kStep, "Finished: {} of {} made in {}", done, outs.size(), core::goDuration(secs));
    for (auto& o : outs) {
      if (o.Status == OutputStatus::Waiting) {
        o.Status = OutputStatus::Error;
        o.Error = "cancelled";
      } else if (o.Status == OutputStatus::Analysing || o.Status == OutputStatus::Running) {
        // Only a fault leaves a record here; it must not look as if it still runs.
        o.Status = OutputStatus::Error;
        if (o.Error.empty()) o.Error = "stopped before it was finished";
      }
    }
  }
  // Sets the token to stopped after a normal end too. Stop callbacks run inside this call, so it
  // waits until the lock is released.
  src.request_stop();
}

}  // namespace

core::Result<Value> runJob(jobRunner& r, std::vector<jobPart> parts) {
  std::stop_source src;
  {
    std::lock_guard lock(r.a.mu);
    auto& st = r.slot;
    // Tested and set under one hold of the lock, so of two calls at once only one gets the slot.
    if (st.Running) return core::fail("a conversion is already running");
    // The copied source shares its stop state with src, so calling this reaches the token that
    // jobTask checks.
    r.a.cancel = [src]() mutable { src.request_stop(); };
    // Must come before setRunning, or the reset would wipe the flag again.
    st = jobState{};
    setRunning(r, true);
    st.Started = unixMillis();
    int videos = 0;
    for (const auto& p : parts) videos += p.isVideo();
    std::vector<outputState> outs;
    for (auto& p : parts) {
      // Where the part's records start: after a first part with 4 records, the second gets 4. A pv
      // of -1 means no preview record.
      p.first = int(outs.size());
      p.pv = -1;
      if (p.custom) {
        for (auto& o : p.custom->records()) outs.push_back(std::move(o));
      } else if (p.stitch) {
        outs.push_back(stitchRecord(*p.stitch));
      } else {
        appendVideoRecords(p, videos >= 2, outs);
      }
    }
    st.Outputs = std::move(outs);
  }
  logPlan(parts);
  // Nothing joins this thread, so r must outlive the job. The parts are moved into it, which is
  // why logPlan reads them first.
  std::thread([&r, src, parts = std::move(parts)]() mutable { jobTask(r, std::move(src), std::move(parts)); }).detach();
  return core::json::Writer().put("ok", true).done();
}

}  // namespace jobs
