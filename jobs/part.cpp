#include "jobs/part.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/fs.h"
#include "jobs/output_run.h"
#include "jobs/runner.h"
#include "jobs/slot.h"
#include "media/encode.h"
#include "media/level.h"
#include "media/madewith.h"
#include "media/preview_frames.h"
#include "media/preview_items.h"
#include "media/smart_encode.h"
#include "media/smart_plan.h"
#include "media/stitch.h"
#include "media/strip.h"
#include "media/tile.h"
#include "screens/gap_layout.h"
#include "screens/gaps.h"

namespace jobs {

namespace {

namespace fs = std::filesystem;
using screens::FitMode;

// The weight of the stripped version's 1920 × 1080 encode against a main encode of
// the same size, in a record's progress.
constexpr double kStripWork = 0.6;
// A wrap output's copies are said to be stretched or squeezed only beyond half a per cent.
constexpr double kStretchShown = 0.005;

std::string baseName(const std::string& p) { return fs::path(p).filename().string(); }

// Copies one finished file byte for byte for another screen's name, from and to the
// temporaries of the two final names.
core::Result<> copyFile(outputRun& run, const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(run.staged(from), run.stage(to), fs::copy_options::overwrite_existing, ec);
  if (ec) return core::failf("can't copy {} to {}: {}", baseName(from), baseName(to), ec.message());
  return {};
}

std::string stageOf(const screens::Fit& mode) {
  if (mode == FitMode::Smart) return "Rendering with smart extend";
  if (mode == FitMode::Wrap) return "Rendering seamless copies";
  if (mode == FitMode::Cut) return "Rendering tiles edge to edge";
  if (mode == FitMode::Asis) return "Re-encoding as it is";
  return "Rendering whole tiles";
}

// Puts the level note L in front of a note: "L. note", or L alone.
std::string withLevelNote(const std::string& L, const std::string& note) {
  if (L.empty()) return note;
  std::string n = L + ". " + note;
  if (n.ends_with(". ")) n.resize(n.size() - 2);
  return n;
}

// The note of a "wrap" output: the copies, their stretch and the zones.
std::string wrapNote(const media::VideoInfo& s, const screens::Size& size, const screens::Options& om) {
  int64_t F = screens::layoutWidths(size, om).front();
  auto lay = media::PlanLayout(s, {F, size.H}, om);
  int64_t n = lay.Tiles;
  std::string copies = n == 1 ? "y" : "ies";
  double off = std::abs(lay.Stretch - 1);
  std::string note = off > kStretchShown ? fmt::format("Seamless: {} cop{} edge to edge, {} {:.1f}% to fit exactly", n,
                                                       copies, lay.Stretch > 1 ? "stretched" : "squeezed", off * 100)
                                         : fmt::format("Seamless: {} cop{} edge to edge", n, copies);
  if (screens::hasGaps(size.W, om.Gaps)) note += ". " + screens::gapWords(size, om);
  return note;
}

// Returns u, the share of a record's progress that its main files take; the stripped
// version, when one is made, takes the rest.
double mainShare(bool fits, int64_t W, int64_t H, double r, double d) {
  if (!fits) return 1;
  double w = workOf(W, H, r, d);
  return w / (w + kStripWork * workOf(1920, 1080, r, d));
}

// How a target is filled: the resolved mode m, the smart plan when m is "smart", the
// note N and, when smart extend was chosen and can't be planned, the failure.
struct fill {
  screens::Fit m;
  std::shared_ptr<const media::SmartPlan> plan;
  std::string N;
  std::optional<core::Error> failed;
};

// Resolves the fill mode of target t into record k, planning smart extend from v; an
// automatic smart extend that can't be planned falls back to whole tiles.
fill chooseFill(jobRunner& r, int k, const media::VideoInfo& s, const media::VideoInfo& v, const screens::target& t) {
  const screens::Options& o = t.Opt;
  fill f{.m = media::ResolveMode(s, t.Size, o)};
  if (f.m != FitMode::Smart) return f;
  setRecord(r, k, [](outputState& rec) {
    rec.Status = OutputStatus::Analysing;
    rec.Stage = "Working out the smart extend";
    rec.Mode = FitMode::Smart;
  });
  auto planned = media::smartPlanFor(r.a, v, t.Size, o);
  if (planned) {
    f.plan = *planned;
    f.N = f.plan->Describe();
  } else if (o.Fit == FitMode::Smart) {
    f.failed = planned.error();
  } else {
    f.m = FitMode::Center;
    f.N = "Smart extend wasn't possible (" + planned.error().message + "), so whole tiles were used instead";
  }
  return f;
}

// The note N of target t filled as f (om: its options with fit m): the zones in words
// when m is not "smart" and there are any, replacing even the fallback sentence; the
// level note L in front.
std::string fillNote(const fill& f, const std::string& L, const screens::target& t, const screens::Options& om) {
  std::string N = f.N;
  if (f.m != FitMode::Smart && screens::hasGaps(t.Size.W, t.Opt.Gaps)) N = screens::gapWords(t.Size, om);
  return withLevelNote(L, N);
}

// Makes the stripped version of the main files (staged as At) into S when it fits,
// then adds its note to record k; answers whether it was made.
core::Result<bool> makeStrip(jobRunner& r, std::stop_token stop, outputRun& run, int k, const jobPart& p,
                             const screens::target& t, bool fits, double u, const screens::Outputs& A,
                             const screens::Outputs& At, screens::Outputs& S) {
  core::Result<bool> made = false;
  if (fits) {
    setRecord(r, k, [](outputState& rec) { rec.Stage = "Making the 1920 × 1080 stripped version"; });
    S = media::strippedFor(A);
    const screens::Outputs St = run.stage(S);
    const std::string& input = !At.H264.empty() ? At.H264 : !At.HAP.empty() ? At.HAP : At.ProRes;
    auto strip = media::makeStripped(stop, r.a.ffmpeg, p.info, t.Size, p.req.StripStart, progressInto(r, k, u, 1 - u),
                                     t.Opt, input, St.H264);
    if (strip && !St.MP4.empty()) strip = media::copyAsMP4(stop, r.a.ffmpeg, p.info, St.H264, St.MP4, t.Opt);
    if (strip) made = true;
    else made = std::unexpected(strip.error());
  }
  std::string sn = media::stripNote(t.Size, p.req.StripStart);
  setRecord(r, k, [&](outputState& rec) { rec.Note = rec.Note.empty() ? sn : rec.Note + ". " + sn; });
  return made;
}

// Copies the finished files A, and the stripped ones S when made, for the other
// screens' file sets.
core::Result<> copyForOthers(jobRunner& r, outputRun& run, int k, const screens::Outputs& A,
                             const std::vector<screens::Outputs>& more, bool stripMade, const screens::Outputs& S) {
  setRecord(r, k, [](outputState& rec) { rec.Stage = "Saving copies for the other screens"; });
  for (const auto& B : more) {
    std::vector<std::pair<std::string, std::string>> copies = {
        {A.H264, B.H264}, {A.MP4, B.MP4}, {A.HAP, B.HAP}, {A.ProRes, B.ProRes}};
    if (stripMade) {
      auto SB = media::strippedFor(B);
      copies.emplace_back(S.H264, SB.H264);
      if (!S.MP4.empty()) copies.emplace_back(S.MP4, SB.MP4);
    }
    for (const auto& [from, to] : copies) {
      if (to.empty()) continue;
      if (auto c = copyFile(run, from, to); !c) return c;
    }
  }
  return {};
}

// Makes target i of a video part from v (the levelled copy or the source itself): the
// fill mode and its note, the main files, the stripped version, the other screens'
// copies; every outcome lands in the target's record.
void runTarget(jobRunner& r, std::stop_token stop, const jobPart& p, size_t i, const media::VideoInfo& v,
               const std::string& L) {
  const auto& t = p.targets[i];
  const auto& s = p.info;
  const int k = p.first + int(i);
  const int64_t W = t.Size.W, H = t.Size.H;
  const screens::Options& o = t.Opt;
  outputRun run(r, k);
  app::logf(app::kStep, "File {} of {}: {} × {}", i + 1, p.targets.size(), W, H);
  std::optional<core::Error> failed;
  try {
    auto [A, more] = screens::filesFor(p.name, t);
    bool fits = stripFits(p.req, t.Size);
    double rate = media::encodeRate(s, o);
    double d = o.Duration > 0 ? o.Duration : s.Duration;
    double u = mainShare(fits, W, H, rate, d);

    fill f = chooseFill(r, k, s, v, t);
    const screens::Fit& m = f.m;
    failed = f.failed;
    screens::Options om = o;
    om.Fit = m;
    const std::string N = fillNote(f, L, t, om);
    setRecord(r, k, [&](outputState& rec) {
      rec.Mode = m;
      rec.Note = N;
      if (failed) return;
      rec.Status = OutputStatus::Running;
      rec.Stage = stageOf(m);
    });

    const std::string& ff = A.HAP.empty() ? r.a.ffmpeg : r.a.ffmpegHap;
    // Every file of the record is written under a temporary name; done() renames them.
    const screens::Outputs At = run.stage(A);
    if (!failed) {
      core::Result<> made;
      if (m == FitMode::Smart) {
        made = media::EncodeSmart(stop, ff, v, *f.plan, progressInto(r, k, 0, u), o, At);
      } else {
        if (m == FitMode::Wrap) {
          std::string note = withLevelNote(L, wrapNote(s, t.Size, om));
          setRecord(r, k, [&](outputState& rec) { rec.Note = note; });
        }
        made = media::Encode(stop, ff, v, t.Size, progressInto(r, k, 0, u), om, At);
      }
      if (!made) failed = made.error();
    }

    screens::Outputs S;
    bool stripMade = false;
    if (!failed && p.req.Stripped) {
      auto made = makeStrip(r, stop, run, k, p, t, fits, u, A, At, S);
      if (made) stripMade = *made;
      else failed = made.error();
    }

    if (!failed && !more.empty()) {
      if (auto copied = copyForOthers(r, run, k, A, more, stripMade, S); !copied) failed = copied.error();
    }
  } catch (const std::exception& e) { failed = core::Error{e.what()}; }
  if (failed) run.fail(*failed, fmt::format("✗ {} × {} failed: {}", W, H, failed->message));
  else run.done(true);
}

void runVideo(jobRunner& r, std::stop_token stop, const jobPart& p) {
  const auto& opt = p.req.Options;
  // The levelled copy's temporary file goes when the part ends, however it ends.
  const leveled lv = opt.Level && opt.Fit != FitMode::Asis && !p.targets.empty() ? levelFirst(r, stop, p.info)
                                                                                 : leveled{p.info, "", std::nullopt};
  const media::VideoInfo& v = lv.video;
  const std::string& L = lv.note;
  for (size_t i = 0; i < p.targets.size(); ++i) {
    runTarget(r, stop, p, i, v, L);
    if (stop.stop_requested()) break;
  }
  if (p.pv >= 0 && !stop.stop_requested()) makePreviewVideo(r, stop, p.info, p.targets, p.name, p.pv);
}

}  // namespace

bool stripFits(const jobRequest& req, const screens::Size& size) {
  return req.Stripped && size.H * media::stripRows(size.W, req.StripStart) <= 1080;
}

void runPart(jobRunner& r, std::stop_token stop, const jobPart& part) {
  if (part.custom) part.custom->run(r, stop, part);
  else if (part.stitch) runStitch(r, stop, part);
  else runVideo(r, stop, part);
}

leveled levelFirst(jobRunner& r, std::stop_token stop, const media::VideoInfo& s) {
  auto idle = [&r] {
    setRecord(r, 0, [](outputState& rec) {
      rec.Status = OutputStatus::Analysing;
      rec.Stage.clear();
      rec.Progress = 0;
    });
  };
  auto fallback = [&](const std::string& why) {
    app::logf(app::kWarn, "Couldn't line up the repeated logos ({}), so the original was used", why);
    idle();
    return leveled{s, "Repeated logos not lined up (" + why + ")", std::nullopt};
  };
  app::logf(app::kStep, "Lining up the repeated logos in {}", s.Name);
  setRecord(r, 0, [](outputState& rec) {
    rec.Status = OutputStatus::Analysing;
    rec.Stage = "Lining up the repeated logos";
    rec.Progress = 0;
  });
  auto tmp = media::levelTemp::make();
  if (!tmp) return fallback(tmp.error().message);

  auto moved = media::LevelVideo(stop, r.a.ffmpeg, s, tmp->path(), [&r](double x) {
    setRecord(r, 0,
              [x](outputState& rec) { rec.Stage = fmt::format("Lining up the repeated logos ({}%)", int(x * 100)); });
  });
  core::Result<media::VideoInfo> lv =
      moved ? media::probeLevelled(r.a.ffmpeg, tmp->path(), s) : std::unexpected(moved.error());
  if (!lv) {
    if (stop.stop_requested()) return leveled{s, "", std::nullopt};
    return fallback(lv.error().message);
  }
  int64_t n = *moved;
  std::string L = media::levelNote(n, std::max<int64_t>(n, std::llround(s.Duration * s.FPS)));
  app::logf(app::kOk, L);
  idle();
  return leveled{*lv, L, std::move(*tmp)};
}

void makePreviewVideo(jobRunner& r, std::stop_token stop, const media::VideoInfo& s,
                      const std::vector<screens::target>& targets, const std::string& name, int p) {
  {
    std::lock_guard lock(r.a.mu);
    auto& outs = *r.slot.Outputs;
    for (int j = 0; j < p; ++j) {
      if (outs[j].Status == OutputStatus::Done) continue;
      outs[p].Status = OutputStatus::Error;
      outs[p].Error = "Not made, because a file above wasn't made";
      return;
    }
  }
  app::logf(app::kStep, "Making the 1920 × 1080 preview video");
  outputRun run(r, p);
  std::optional<core::Error> failed;
  try {
    auto items = media::previewItems(r.a, s, targets, name);
    int64_t P = media::layoutPreview(items);
    auto names = media::previewVideoFiles(name, P);
    setRecord(r, p, [&](outputState& rec) {
      rec.Status = OutputStatus::Running;
      rec.Files = names;
      rec.Path = names.front();
      rec.Stage = "Making the preview video";
      if (P >= 2)
        rec.Note = fmt::format("{} pages, one video each, as the ribbons don't all fit on one 1920 × 1080 frame", P);
    });
    double r1 = media::encodeRate(s, targets.empty() ? screens::Options{} : targets.front().Opt);
    auto made = media::makePreviewVideo(stop, r.a.ffmpeg, s, items, P, longest(s, targets), r1, run.stage(names),
                                        progressInto(r, p));
    if (!made) failed = made.error();
  } catch (const std::exception& e) { failed = core::Error{e.what()}; }
  if (failed) run.fail(*failed, "✗ Preview video failed: " + failed->message);
  else run.done(false);
}

void runStitch(jobRunner& r, std::stop_token stop, const jobPart& part) {
  const auto& sj = *part.stitch;
  const auto& def = sj.plan.Def;
  const int f = part.first;
  outputRun run(r, f);
  app::logf(app::kStep, "{} from {}", def.Name, sj.from);
  std::optional<core::Error> failed;
  try {
    for (const auto& tile : sj.tiles) {
      if (core::fs::isRegularFile(tile)) continue;
      failed = core::Error{fmt::format("{} wasn't made, so this can't be either", baseName(tile))};
      break;
    }
    if (!failed) {
      setRecord(r, f, [](outputState& rec) {
        rec.Status = OutputStatus::Running;
        rec.Stage = "Putting the tiles together and striping them";
      });
      const std::string& ff = sj.outs.HAP.empty() ? r.a.ffmpeg : r.a.ffmpegHap;
      auto made = media::makeStitch(stop, ff, sj.tiles, progressInto(r, f), sj.fps, def, sj.opt, run.stage(sj.outs));
      if (!made) failed = made.error();
    }
  } catch (const std::exception& e) { failed = core::Error{e.what()}; }
  if (failed) run.fail(*failed, fmt::format("✗ {} failed: {}", def.Name, failed->message));
  else run.done(true);
}

}  // namespace jobs
