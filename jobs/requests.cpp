/*
 * Turns what the page sends into checked input for a job. A path from the dialog or a request body
 * goes to probePath, which probes it and runs three detectors side by side. A start goes through
 * readJob, where checkJob applies the rules before the targets are named. Then start builds the
 * video part, adds stitch parts for picked full-length files and hands them all to runJob.
 * Failures travel back as the error of a Result, while a cancelled dialog is an ordinary answer.
 */
#include "jobs/requests.h"

#include <filesystem>
#include <future>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/dialogs.h"
#include "app/paths.h"
#include "core/text.h"
#include "jobs/batch_check.h"
#include "jobs/fulllength.h"
#include "jobs/job_task.h"
#include "jobs/runner.h"
#include "jobs/slot.h"
#include "media/bg.h"
#include "media/level.h"
#include "media/ltc.h"
#include "media/scroll.h"
#include "screens/formats.h"
#include "screens/gaps.h"

namespace jobs {

namespace {

namespace fs = std::filesystem;
using core::json::Value;
using core::json::Writer;

Value cancelled() { return Writer().put("cancelled", true).done(); }

std::string soundWords(const media::VideoInfo& v) {
  if (!v.HasAudio) return "no sound";
  return v.Mono ? "with mono sound" : "with sound";
}

// "%s: %v" with the label, or the message alone for a screen without one.
core::Error labelled(const std::string& label, const core::Error& e) {
  return {label.empty() ? e.message : label + ": " + e.message};
}

std::string upperFirst(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s;
}

// Returns a path in its shortest clean form: no doubled separators, "." or ".." parts,
// nor a trailing separator.
std::string cleanPath(const std::string& p) {
  // Works on the text alone and asks nothing of the disk. "/videos//out/./" first becomes
  // "/videos/out/", and the loop then drops the last separator. The size test keeps the root "/"
  // whole, and an empty path becomes ".".
  std::string s = fs::path(p).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

}  // namespace

core::Result<probeResult> probePath(app::app& a, std::string_view text) {
  auto checked = app::requestPath(trimPath(text));
  if (!checked) return std::unexpected(checked.error());
  std::string path = std::move(*checked);
  if (path.empty()) return core::fail("no file given");
  std::error_code ec;
  // A path whose status can't be read gets the same answer as a missing one.
  if (auto st = fs::status(path, ec); ec || !fs::exists(st)) return core::fail("can't find that file");
  auto info = media::Probe(a.ffmpeg, path);
  if (!info) return std::unexpected(info.error());

  const auto& v = *info;
  // The detectors run at the same time and share v by reference. That holds because info is
  // declared before the futures and a future from std::async waits for its task when destroyed, so
  // v outlives all three.
  auto bg = std::async(std::launch::async, [&] { return media::DetectBackground(a.ffmpeg, v); });
  auto scroll = std::async(std::launch::async, [&] { return media::DetectScroll(a.ffmpeg, v); });
  auto level = std::async(std::launch::async, [&] { return media::CheckLevel(a.ffmpeg, v); });
  probeResult res;
  res.Info = v;
  // A failed detector does not fail the probe. Background keeps "#000000", Scroll keeps its
  // defaults, and the level check's error message goes into its Note for the page.
  if (auto b = bg.get()) res.Background = *b;
  if (auto s = scroll.get()) res.Scroll = *s;
  if (auto l = level.get()) res.Level = *l;
  else res.Level.Note = l.error().message;

  app::logf(app::kStep, "Loaded {}", v.Name);
  app::logf(app::kInfo, "{} × {} · {:.3f} fps · {:.2f} s · {} · background {} · {}", v.Width, v.Height, v.FPS,
            v.Duration, soundWords(v), res.Background, res.Scroll.Describe());
  // Without a completed check there is no verdict to log, so the log says nothing about the level.
  if (res.Level.Checked) {
    if (!res.Level.Level)
      app::logf(app::kWarn, "Level check: {}, e.g. repeats starting at x {}", res.Level.Describe(),
                core::goList(res.Level.X));
    else app::logf(app::kInfo, "Level check: {}", res.Level.Describe());
  }
  return res;
}

core::Result<Value> pick(app::app& a) {
  auto chosen = a.dialogs.pickFile();
  if (!chosen) return std::unexpected(chosen.error());
  // The dialog reports a cancel as an empty path, apart from its real failures, which were
  // returned above.
  if (chosen->empty()) return cancelled();
  auto res = probePath(a, *chosen);
  if (!res) return std::unexpected(res.error());
  return toJSON(*res);
}

core::Result<Value> pickOutFolder(app::app& a) {
  auto chosen = a.dialogs.pickFolder();
  if (!chosen) return std::unexpected(chosen.error());
  if (chosen->empty()) return cancelled();
  return Writer().put("path", cleanPath(*chosen)).done();
}

core::Result<Value> probe(app::app& a, std::string_view body) {
  auto v = core::json::parse(body);
  if (!v) return std::unexpected(v.error());
  std::string path;
  // A missing or non-text "path" leaves the string empty, so probePath answers "no file given".
  if (const auto* m = core::json::member(*v, "path"); m && m->is_string()) path = m->get<std::string>();
  auto res = probePath(a, path);
  if (!res) return std::unexpected(res.error());
  return toJSON(*res);
}

core::Result<std::pair<media::VideoInfo, std::vector<screens::target>>> checkJob(app::app& a, jobRequest& req) {
  // Custom sizes become ticked screens before the test for an empty list, so a request with sizes
  // alone passes. Clearing Sizes keeps a second check of the same request from adding them again.
  for (const auto& size : req.Sizes) {
    screens::Screen s;
    s.W = size.W;
    s.H = size.H;
    s.On = true;
    req.Screens.push_back(std::move(s));
  }
  req.Sizes.clear();
  if (req.Screens.empty()) return core::fail("tick at least one screen to make");

  auto& o = req.Options;
  o.Format = screens::normFormat(o.Format);
  if (o.Format.empty()) o.Format = "mp4";
  if (o.FileNames != "venue") o.FileNames = "size";
  if (o.Content != screens::ContentKind::Scrolling) o.Content = screens::ContentKind::Static;
  // Only the form of the timecode is tested here; the parsed value is dropped and the option keeps
  // its text.
  if (auto tc = media::parseTimecode(o.TCStart); !tc) return std::unexpected(tc.error());
  if (req.Stripped) {
    if (req.StripStart < 0 || req.StripStart > 1919)
      return core::failf("The stripped version’s first row must start between 0 and {} px in from the left.", 1919);
  } else {
    // With the stripped version off, the posted start is not tested but reset, so a left-over -5
    // becomes 0 instead of an error.
    req.StripStart = 0;
  }

  for (std::string* p : {&req.Path, &req.OutDir}) {
    auto checked = app::requestPath(trimPath(*p));
    if (!checked) return std::unexpected(checked.error());
  }
  auto src = media::Probe(a.ffmpeg, req.Path);
  if (!src) return std::unexpected(src.error());

  for (const auto& s : req.Screens) {
    // Screens that don't fit the chosen content make no output, so bad blackout zones on them must
    // not stop the job.
    if (!s.appliesTo(o.Content)) continue;
    if (auto g = screens::validGaps(s.W, s.Gaps); !g) return std::unexpected(labelled(s.Label(), g.error()));
  }
  auto targets = screens::groupTargets(src->FPS, req.Screens, o);
  if (targets.empty())
    return core::fail("none of the ticked screens are used for this kind of content (scrolling or not)");
  for (const auto& t : targets) {
    // The first screen of a target lends its label to the message. A custom size has no label, so
    // its message stands alone.
    if (auto ok = screens::validSize(t.Size, t.Opt.Format); !ok)
      return std::unexpected(labelled(t.Screens.front().Label(), ok.error()));
  }
  return std::pair{std::move(*src), std::move(targets)};
}

core::Result<std::tuple<jobRequest, media::VideoInfo, std::vector<screens::target>>> readJob(app::app& a,
                                                                                             std::string_view body) {
  auto req = core::json::decode<jobRequest>(body);
  if (!req) return std::unexpected(req.error());
  auto checked = checkJob(a, *req);
  if (!checked) return std::unexpected(checked.error());
  auto& [src, targets] = *checked;
  // Naming needs the source's path and rate, so it runs before src is moved into the result.
  if (auto named = screens::nameTargets(src.Path, targets, src.FPS); !named) return std::unexpected(named.error());
  return std::tuple{std::move(*req), std::move(src), std::move(targets)};
}

core::Result<std::string> outName(const std::string& src, std::string_view folder) {
  std::string dir(core::jsTrim(folder));
  if (dir.empty()) return src;
  std::error_code ec;
  // A path to a plain file is refused just like a missing folder. The error_code form keeps a
  // failed lookup from throwing.
  if (!fs::is_directory(dir, ec))
    return core::failf("can’t find the folder to save in ({}). Choose it again, or save next to the video", dir);
  return (fs::path(dir) / fs::path(src).filename()).string();
}

core::Result<Value> start(jobRunner& r, std::string_view body) {
  app::app& a = r.a;
  auto job = readJob(a, body);
  if (!job) return std::unexpected(job.error());
  auto& [req, src, targets] = *job;
  auto stem = outName(src.Path, req.OutDir);
  if (!stem) return std::unexpected(stem.error());

  std::vector<jobPart> parts(1);
  auto& video = parts.front();
  video.req = req;
  video.info = src;
  video.targets = std::move(targets);
  video.name = *stem;
  if (req.FullLengths.empty()) return runJob(r, std::move(parts));

  // Maps each output file of the video part, in lower case, to the source's name, so names that
  // differ only in letter case share one entry. The stitch parts are built with this map at hand.
  outputMap made;
  for (const auto& t : video.targets)
    for (const auto& f : t.files(video.name)) made[core::unicodeLower(f)] = src.Name;
  auto stitches = stitchParts(parts, "", made, req.FullLengths);
  if (!stitches) return core::fail(upperFirst(stitches.error().message));
  // Stitch parts follow the video part. Since runJob comes last, an error in building them means
  // that no part has started.
  for (auto& s : *stitches) parts.push_back(std::move(s));
  return runJob(r, std::move(parts));
}

}  // namespace jobs
