/*
 * Turns a playlist into joined video files, one set per reel. playlistMake does the checking: it
 * plans the reels, probes each distinct video and stops at the first spot whose video is missing,
 * unreadable or of the wrong size, and only then makes the folder and starts the job. The
 * reelsPart it hands over does the rendering, reel by reel: spots not yet in the shared segment
 * cache are rendered, then the segments are joined in spot order. A failed reel is noted in its
 * record and the next one still runs, while a stop request ends the loop.
 */
#include "playlists/make.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/paths.h"
#include "core/fs.h"
#include "jobs/job_task.h"
#include "jobs/output_run.h"
#include "jobs/records.h"
#include "jobs/slot.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "playlists/body.h"
#include "playlists/files.h"
#include "playlists/matchday.h"
#include "playlists/plan.h"
#include "playlists/reels.h"

namespace playlists {

namespace {

namespace stdfs = std::filesystem;
using core::json::Value;
using probes = std::map<std::string, media::VideoInfo>;

struct makeReq {
  playlists::Playlist Playlist;
  std::string Format;
};
void fromJSON(const core::json::Reader& r, makeReq& b) {
  r("playlist", b.Playlist);
  r("format", b.Format);
}

// The reel's screens as messages name them, such as "North, South".
std::string names(const reelOut& r) { return fmt::format("{}", fmt::join(r.screens, ", ")); }

double spotSeconds(const PlaylistPeriod& q) {
  double s = 0;
  for (const auto& spot : q.Spots) s += spot.Seconds;
  return s;
}

// The segment cache of one job: key text → rendered segment file.
using segCache = std::map<std::string, std::string>;

// The key holds what sets one segment apart from another: video, size, rate, length in frames and
// file kind. Leaving one out would let two different segments share an entry. A shortened spot
// differs in n, so it gets a segment beside the full one.
std::string segKey(const std::string& video, const reelOut& r, int64_t n, std::string_view kind) {
  return fmt::format("{}|{}|{}|{}|{}|{}", video, r.size.W, r.size.H, r.fps, n, kind);
}

// The job's folder of segments and lists, removed with its content when this goes.
class segmentsDir {
 public:
  explicit segmentsDir(const stdfs::path& folder) {
    // Named by this process, so a later run can tell a crashed run's folder (removeDeadTemps).
    std::string tmpl = (folder / fmt::format(".segments{}{}-XXXXXX", core::fs::kTempMarker, ::getpid())).string();
    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the real name. On failure path_
    // stays empty and the destructor removes nothing.
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
    else error_ = core::Error{fmt::format("can’t make a folder in {}: {}", folder.string(), std::strerror(errno))};
  }
  ~segmentsDir() {
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!path_.empty()) stdfs::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  segmentsDir(const segmentsDir&) = delete;
  segmentsDir& operator=(const segmentsDir&) = delete;
  const stdfs::path& path() const { return path_; }
  const std::optional<core::Error>& error() const { return error_; }

 private:
  stdfs::path path_;
  std::optional<core::Error> error_;
};

// Renders one reel into record k from the staged outputs.
core::Result<> makeReel(jobs::jobRunner& runner, std::stop_token stop, int k, size_t index, const reelOut& r,
                        const probes& probed, const stdfs::path& tmp, segCache& cache, jobs::outputRun& run) {
  auto kinds = kindsOf(r);
  if (kinds.empty()) return core::fail("no file type to make");
  // One ffmpeg run writes the segments of all the reel's kinds, so a single HAP file decides the
  // program for the whole reel.
  const std::string& ff = r.outs.HAP.empty() ? runner.a.ffmpeg : runner.a.ffmpegHap;
  std::vector<std::string> kindNames;
  for (const auto& kd : kinds) kindNames.push_back(kd.kind);

  struct seg {
    std::string video;
    int64_t n;
  };
  std::vector<seg> todo;
  std::set<std::string> seen;
  for (const auto& s : r.period.Spots) {
    seg g{spotFile(r, s), spotFrames(s, r.fps)};
    std::string key = segKey(g.video, r, g.n, kinds[0].kind);
    // Testing the first kind is enough because a run stores its kinds together. seen drops repeats
    // within this reel, so three equal spots are rendered once.
    if (seen.insert(key).second && !cache.contains(key)) todo.push_back(g);
  }
  double total = 0;
  for (const auto& g : todo) total += double(g.n) / r.fps;

  double doneSecs = 0;
  for (size_t i = 0; i < todo.size(); ++i) {
    if (stop.stop_requested()) return core::fail("cancelled");
    const auto& g = todo[i];
    // playlistMake has probed the video of each spot before the job starts, so the entry is there.
    const media::VideoInfo& src = probed.at(g.video);
    jobs::setRecord(runner, k, [&](jobs::outputState& o) {
      o.Status = jobs::OutputStatus::Running;
      o.Stage = fmt::format("Spot {} of {}: {}", i + 1, todo.size(), src.Name);
    });
    std::vector<std::string> paths;
    // The cache has grown since the previous spot, so the numbers move on. With two kinds and an
    // empty cache the first spot takes 0 and 1, the next 2 and 3.
    for (size_t j = 0; j < kinds.size(); ++j)
      paths.push_back((tmp / fmt::format("seg{}-{}.mov", cache.size() + j, kinds[j].kind)).string());
    double secs = double(g.n) / r.fps;
    double base = doneSecs;
    // base and secs are copied, which fixes where this spot's share of the bar starts. Rendering
    // fills the first 0.9, weighted by seconds: with 40 s in total, 10 s done and half of a 20 s
    // spot, it shows 0.9 × 20 / 40 = 0.45.
    auto progress = [&, base, secs](double x) {
      jobs::setRecord(runner, k,
                      [&](jobs::outputState& o) { o.Progress = 0.9 * (base + x * secs) / std::max(total, 0.001); });
    };
    auto ran =
        media::runFFmpegFeed(stop, ff, segmentArgs(src, g.n, r.size, kindNames, r.fps, paths), progress, {}, secs);
    if (!ran) return ran;
    // Entered only after the run has succeeded, so a later spot or reel can't pick up a
    // half-written segment.
    for (size_t j = 0; j < kinds.size(); ++j) cache[segKey(g.video, r, g.n, kinds[j].kind)] = paths[j];
    doneSecs += secs;
  }

  jobs::setRecord(runner, k, [](jobs::outputState& o) {
    o.Status = jobs::OutputStatus::Running;
    o.Stage = "Joining the spots into one file";
    o.Progress = 0.9;
  });
  for (const auto& kd : kinds) {
    std::vector<std::string> list;
    // Each spot adds its path, so a segment used three times is listed three times, in spot order.
    for (const auto& s : r.period.Spots)
      list.push_back(cache.at(segKey(spotFile(r, s), r, spotFrames(s, r.fps), kd.kind)));
    stdfs::path listPath = tmp / fmt::format("join-{}-{}.txt", index, kd.kind);
    if (auto w = core::fs::atomicWrite(listPath, concatList(list)); !w) return w;
    std::vector<std::string> outs{run.staged(kd.path)};
    // The MP4 is a second join of the same h264 segments, not another render.
    if (kd.kind == "h264" && !r.outs.MP4.empty()) outs.push_back(run.staged(r.outs.MP4));
    for (const auto& out : outs) {
      if (stop.stop_requested()) return core::fail("cancelled");
      if (auto j = media::runFFmpegFeed(stop, ff, joinArgs(listPath.string(), out, kd.kind), {}, {}, 0); !j) return j;
    }
  }
  return {};
}

// The whole running-file job as one part of the slot: one record per reel, one
// segment cache and one temporary folder across all of them.
class reelsPart : public jobs::customPart {
 public:
  reelsPart(std::vector<reelOut> reels, probes probed, stdfs::path folder, std::string match)
      : reels_(std::move(reels)), probed_(std::move(probed)), folder_(std::move(folder)), match_(std::move(match)) {}

  // One record per reel in the order of reels_; run counts on this when it adds i to part.first.
  std::vector<jobs::outputState> records() const override {
    std::vector<jobs::outputState> out;
    for (const auto& r : reels_) {
      double secs = spotSeconds(r.period);
      jobs::outputState o;
      o.Size = r.size;
      o.Screens = r.screens;
      o.Spec = fmt::format("{} fps · {} · {} spots · {}", media::fmtFPS(r.fps), clockDur(secs), r.period.Spots.size(),
                           r.format.Label());
      o.Files = filesOf(r);
      // The first file in the order of filesOf stands for the reel.
      if (!o.Files.empty()) o.Path = o.Files.front();
      o.Status = jobs::OutputStatus::Waiting;
      o.Weight = jobs::workOf(r.size.W, r.size.H, r.fps, secs / 4);
      o.Source = r.period.Name;
      out.push_back(std::move(o));
    }
    return out;
  }

  std::string planLine() const override {
    return fmt::format("Running files for {}: {} file set{} in {}", match_, reels_.size(),
                       reels_.size() == 1 ? "" : "s", folder_.string());
  }

  void run(jobs::jobRunner& runner, std::stop_token stop, const jobs::jobPart& part) override {
    // Lives until the last reel is done, because later reels reuse cached segments in it. If it
    // can't be made, each reel reports that error in its own record.
    segmentsDir tmp(folder_);
    segCache cache;
    for (size_t i = 0; i < reels_.size(); ++i) {
      if (stop.stop_requested()) break;
      const reelOut& r = reels_[i];
      const int k = part.first + int(i);
      jobs::outputRun out(runner, k);
      out.stage(filesOf(r));
      core::Result<> made = tmp.error() ? std::unexpected(*tmp.error()) : core::Result<>{};
      if (made) {
        // An exception, such as a key missing from a map, becomes this reel's failure and doesn't
        // end the job.
        try {
          made = makeReel(runner, stop, k, i, r, probed_, tmp.path(), cache, out);
        } catch (const std::exception& e) { made = core::fail(e.what()); }
      }
      if (!made) {
        out.fail(made.error(),
                 fmt::format("✗ {} {} × {} failed: {}", r.period.Name, r.size.W, r.size.H, made.error().message));
        continue;
      }
      out.done(false);
      // Progress is completed only if done() left the record as Done; another status keeps its
      // stage and progress.
      jobs::setRecord(runner, k, [](jobs::outputState& o) {
        if (o.Status != jobs::OutputStatus::Done) return;
        o.Progress = 1;
        o.Stage.clear();
      });
    }
  }

 private:
  // Kinds that weren't asked for have empty paths and are left out. The order also decides which
  // file a record shows as its path.
  static std::vector<std::string> filesOf(const reelOut& r) {
    std::vector<std::string> f;
    for (const auto* p : {&r.outs.H264, &r.outs.MP4, &r.outs.HAP, &r.outs.ProRes})
      if (!p->empty()) f.push_back(*p);
    return f;
  }

  std::vector<reelOut> reels_;
  // Keyed by the path exactly as spotFile returns it; makeReel looks it up with the same text.
  probes probed_;
  stdfs::path folder_;
  std::string match_;
};

}  // namespace

core::Result<Value> playlistMake(jobs::jobRunner& runner, std::string_view body) {
  auto v = readBodyValue(body);
  if (!v) return std::unexpected(v.error());
  makeReq req;
  try {
    if (!v->is_null()) core::json::read(*v, req);
  } catch (const std::exception& e) { return core::fail(e.what()); }
  playlistPlan plan = planPlaylist(std::move(req.Playlist));
  stdfs::path folder = playlistFolder(plan.Playlist);
  auto reels = planReels(plan, folder, req.Format);
  if (!reels) return std::unexpected(reels.error());

  probes probed;
  for (const auto& r : *reels) {
    for (const auto& s : r.period.Spots) {
      std::string video = spotFile(r, s);
      if (video.empty()) return core::failf("{} has no video for {} yet", s.Name, names(r));
      // A video used by many spots is probed once, but its size is compared for each spot, since
      // reels differ in size.
      auto p = probed.find(video);
      if (p == probed.end()) {
        // Only whole paths of existing regular files are probed; ffmpeg then reads them
        // as file: paths.
        auto whole = app::requestPath(video);
        auto info = whole ? media::Probe(runner.a.ffmpeg, video) : std::unexpected(whole.error());
        if (!info) return core::failf("{}’s video {} can’t be read: {}", s.Name, baseName(video), info.error().message);
        p = probed.emplace(video, *info).first;
      }
      const auto& info = p->second;
      if (info.Width != r.size.W || info.Height != r.size.H)
        return core::failf(
            "{}’s video {} is {} × {}, but {} is {} × {}. Make it for that screen in Batch convert first", s.Name,
            info.Name, info.Width, info.Height, names(r), r.size.W, r.size.H);
    }
  }
  // Made after the checks, so a refused request leaves no empty folder, and before the job, which
  // puts its segments folder inside.
  if (auto made = core::fs::makeDirs(folder); !made)
    return core::failf("can’t make the folder {}: {}", folder.string(), made.error().message);

  jobs::jobPart part;
  part.name = folder.string();
  // reels and probed are moved from here and must not be used below.
  part.custom = std::make_shared<reelsPart>(std::move(*reels), std::move(probed), folder, plan.Playlist.Match.Name);
  std::vector<jobs::jobPart> parts;
  parts.push_back(std::move(part));
  auto started = jobs::runJob(runner, std::move(parts));
  if (!started) return std::unexpected(started.error());
  return core::json::Writer().put("ok", true).put("folder", folder.string()).done();
}

}  // namespace playlists
