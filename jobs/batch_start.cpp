/*
 * Turns one batch request into a list of job parts and hands it to runJob. The sources of all
 * items are gathered first; then each item is checked, named and tested against those sources and
 * the outputs entered so far. Full-length parts follow, since they are built from the finished
 * item parts. The first failure ends the whole batch, and folders are made only after every check,
 * so a refused request leaves nothing on disk.
 */
#include <filesystem>
#include <map>
#include <set>

#include <fmt/format.h>

#include "core/fs.h"
#include "core/text.h"
#include "jobs/batch.h"
#include "jobs/batch_check.h"
#include "jobs/fulllength.h"
#include "jobs/job_task.h"
#include "jobs/part.h"
#include "jobs/requests.h"
#include "jobs/runner.h"
#include "jobs/slot.h"
#include "media/strip.h"
#include "screens/formats.h"
#include "screens/safename.h"

namespace jobs {

namespace {

namespace fs = std::filesystem;

// Stands in when safeName leaves nothing of the requested folder name.
constexpr const char* kDefaultFolder = "Lumastrider batch";

// One source and the screens to make it for. Content counts only when Convert is set.
struct batchItem {
  std::string Path;
  std::vector<screens::Screen> Screens;
  bool Convert = false;
  screens::Content Content;
};
void fromJSON(const core::json::Reader& r, batchItem& i) {
  r("path", i.Path);
  r("screens", i.Screens);
  r("convert", i.Convert);
  r("content", i.Content);
}

struct batchRequest {
  std::string Folder;
  std::vector<batchItem> Items;
  screens::Options Options;
  bool Stripped = false;
  int64_t StripStart = 0;
  bool FullLength = false;
  std::string Timecode;
};
void fromJSON(const core::json::Reader& r, batchRequest& b) {
  r("folder", b.Folder);
  r("items", b.Items);
  r("options", b.Options);
  r("stripped", b.Stripped);
  r("stripStart", b.StripStart);
  r("fullLength", b.FullLength);
  r("timecode", b.Timecode);
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// Returns the key two spellings of one file's path share (letter case, "." and "..").
std::string sourceKey(const std::string& path) {
  // The path is resolved as text: the file need not exist and links are not followed.
  // "/Clips/x/../A.MP4" and "/clips/a.mp4" get the same key. If no absolute path can be had, the
  // path as given is used.
  std::error_code ec;
  auto abs = fs::absolute(path, ec);
  return core::unicodeLower((ec ? fs::path(path) : abs).lexically_normal().string());
}

// The options of files that already have their screen's size, and of files converted
// for screens the user picked.
std::pair<screens::Options, screens::Options> optionSets(const batchRequest& b) {
  // Both sets start from the request's options and override only the fields named here, so the
  // rest, such as Format, carries over.
  screens::Options direct = b.Options;
  direct.ScreenFPS = direct.ScreenLen = true;
  direct.Timecode = "screen";
  direct.Fit = screens::FitMode::Cut;
  direct.Content = screens::ContentKind::Static;
  direct.Level = false;

  // Content is left as requested here because batchStart sets it for each converted item.
  screens::Options convert = b.Options;
  convert.ScreenFPS = convert.ScreenLen = true;
  convert.Timecode = "screen";
  convert.Fit = screens::FitMode::Auto;
  convert.Level = convert.EdgePad = convert.Crawl = false;

  // Any other value, an empty one included, leaves "screen" in both sets, whatever the request's
  // options held.
  if (b.Timecode == "all") direct.Timecode = convert.Timecode = "all";
  return {direct, convert};
}

// Every file a video part writes, in the order its messages name them: per target,
// each distinct file set, then that set's stripped version when it fits.
std::vector<std::string> partOutputs(const jobPart& p) {
  std::vector<std::string> out;
  for (const auto& t : p.targets) {
    auto [first, more] = screens::filesFor(p.name, t);
    // The first set joins the others at the front, so that one loop covers them all in message
    // order.
    more.insert(more.begin(), first);
    const bool stripped = stripFits(p.req, t.Size);
    for (const auto& set : more) {
      for (auto& f : set.list()) out.push_back(std::move(f));
      if (stripped)
        for (auto& f : media::strippedFor(set).list()) out.push_back(std::move(f));
    }
  }
  return out;
}

// Enters a part's outputs into the map; refuses a file that another part makes or
// that is the source of any item of the batch.
core::Result<> enterOutputs(const jobPart& p, const std::map<std::string, std::string>& sources,
                            const std::string& folder, outputMap& made) {
  // An item's own source is also in the sources map, so this comparison has to come first;
  // otherwise the message would say that the file is written over by itself.
  const std::string own = sourceKey(p.info.Path);
  for (const auto& path : partOutputs(p)) {
    // Two keys, because the maps are filled differently: the outputs by lowercased path, the
    // sources by sourceKey.
    const std::string key = core::unicodeLower(path);
    const std::string file = sourceKey(path);
    if (file == own)
      return core::failf("{} would be written over itself. Move it out of the {} folder first", p.info.Name, folder);
    if (auto it = sources.find(file); it != sources.end())
      return core::failf("{} would be written over by {}. Move it out of the {} folder first", it->second, p.info.Name,
                         folder);
    if (auto it = made.find(key); it != made.end())
      return core::failf("{} and {} would both make {}. Rename one of them first", it->second, p.info.Name,
                         fileName(path));
    // Entered path by path, so a refusal can leave earlier paths of this part in the map. That
    // does no harm, as the batch ends there.
    made[key] = p.info.Name;
  }
  return {};
}

// Refuses a full-length file that is the source of an item.
core::Result<> checkStitchOutputs(const std::vector<jobPart>& stitches,
                                  const std::map<std::string, std::string>& sources, const std::string& folder) {
  for (const auto& p : stitches) {
    // Each part passed in must have its stitch set, since it is read without a test.
    const auto& o = p.stitch->outs;
    for (const auto& path : o.list())
      if (auto it = sources.find(sourceKey(path)); it != sources.end())
        return core::failf("{} would be written over by the {}. Move it out of the {} folder first", it->second,
                           p.stitch->plan.Def.Name, folder);
  }
  return {};
}

}  // namespace

core::Result<core::json::Value> batchStart(jobRunner& r, std::string_view body) {
  app::app& a = r.a;
  auto b = core::json::decode<batchRequest>(body);
  if (!b) return std::unexpected(b.error());
  if (b->Items.empty()) return core::fail("tick at least one file to make");

  std::string folder = screens::safeName(b->Folder);
  if (folder.empty()) folder = kDefaultFolder;
  const auto [direct, convert] = optionSets(*b);
  const std::string format = screens::normFormat(b->Options.Format);

  // Every item's source, so that no output of the batch lands on any of them.
  std::map<std::string, std::string> sources;
  // A pass of its own, because the first item's output may land on the last item's source, which a
  // single loop would not know yet. Items without screens make nothing and are left out; a source
  // listed twice keeps its first name.
  for (const auto& item : b->Items) {
    std::string path = trimPath(item.Path);
    if (!item.Screens.empty()) sources.emplace(sourceKey(path), fileName(path));
  }

  outputMap made;
  std::vector<jobPart> parts;
  for (const auto& item : b->Items) {
    // Skipped without an error; only a batch in which no item has a screen fails, after the loop.
    if (item.Screens.empty()) continue;
    const std::string path = trimPath(item.Path);
    const std::string name = fileName(path);
    screens::Options opt = item.Convert ? convert : direct;
    if (item.Convert) {
      // Anything but Scrolling becomes Static, so a missing or unknown kind never reaches the
      // conversion.
      opt.Content = item.Content == screens::ContentKind::Scrolling ? screens::ContentKind::Scrolling
                                                                    : screens::ContentKind::Static;
    }

    jobRequest req;
    req.Path = path;
    req.Options = opt;
    req.Stripped = b->Stripped;
    req.StripStart = b->StripStart;
    // Each screen is copied, as its fields are changed below while the request stays as decoded.
    for (auto s : item.Screens) {
      auto file = batchFormat(format, s);
      if (!file) return core::failf("{}: {}", name, file.error().message);
      s.File = *file;
      s.On = true;
      if (!item.Convert) {
        // A file not converted drops the content kind and gaps sent with the screen; a converted
        // one keeps both.
        s.Content = screens::ContentKind::Any;
        s.Gaps.clear();
      }
      req.Screens.push_back(std::move(s));
    }

    auto checked = checkJob(a, req);
    if (!checked) return core::failf("{}: {}", name, checked.error().message);
    // These are references into the result. The path and rate are needed for naming, so that has
    // to happen before src and targets are moved into the part.
    auto& [src, targets] = *checked;
    jobPart part;
    part.name = batchName(src.Path, folder);
    if (auto named = screens::nameTargets(part.name, targets, src.FPS); !named)
      return core::failf("{}: {}", name, named.error().message);
    part.req = std::move(req);
    part.info = std::move(src);
    part.targets = std::move(targets);
    // The part must be complete by now: its outputs follow from its name, targets and request, and
    // the messages use its info.
    if (auto ok = enterOutputs(part, sources, folder, made); !ok) return std::unexpected(ok.error());
    parts.push_back(std::move(part));
  }
  if (parts.empty()) return core::fail("none of the ticked files have a screen at this venue to be made for");

  if (b->FullLength) {
    // Uses the same output map as the items, so the item parts must all be entered before this
    // call.
    auto stitches = stitchParts(parts, format, made, {});
    if (!stitches) return std::unexpected(stitches.error());
    if (auto ok = checkStitchOutputs(*stitches, sources, folder); !ok) return std::unexpected(ok.error());
    for (auto& s : *stitches) parts.push_back(std::move(s));
  }

  // The folders are the first trace a batch leaves: not for a job that can't start.
  if (status(r).Running) return core::fail("a conversion is already running");
  // A set, so each folder is made once: two sources in /a and one in /b need two folders.
  std::set<fs::path> folders;
  for (const auto& p : parts) folders.insert(fs::path(p.name).parent_path());
  for (const auto& dir : folders)
    if (auto ok = core::fs::makeDirs(dir); !ok)
      return core::failf("can't make the {} folder: {}", folder, ok.error().message);
  // The parts move into the job and must not be read here afterwards.
  return runJob(r, std::move(parts));
}

}  // namespace jobs
