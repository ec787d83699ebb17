/*
 * Works out which full-length files can be joined from the tiles a job makes, and which file types
 * a picture can take. stitchParts gathers the video parts' targets by venue, has
 * media::planStitches match them to that venue's definitions, and turns each wanted plan into a
 * part, with batchFormat settling its types. The caller's output map is checked and then extended
 * for each new file, so a second maker of the same file is refused.
 */
#include "jobs/fulllength.h"

#include <filesystem>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/text.h"
#include "media/stitch.h"
#include "screens/formats.h"
#include "screens/targets.h"
#include "screens/venues.h"

namespace jobs {

namespace {

namespace fs = std::filesystem;

constexpr int64_t kMaxH264 = 16384;

// One tile offered for stitching, beside its stitchTile.
struct madeTile {
  // Both point into the caller's parts, so they hold only while that vector stays unchanged.
  const jobPart* p = nullptr;
  const screens::target* t = nullptr;
  std::string out;  // the tile's file
};

// The two lists grow in step: a plan names its tiles by index into tiles, and the same index must
// find the file in made.
struct venueTiles {
  std::vector<media::stitchTile> tiles;
  std::vector<madeTile> made;
};

std::string screenName(const screens::Screen& s) {
  return s.Screen.empty() ? fmt::format("{} × {}", s.W, s.H) : s.Screen;
}

bool picked(const std::vector<fullPick>& picks, const std::string& venue, const std::string& name) {
  for (const auto& p : picks)
    if (p.Venue == venue && p.Name == name) return true;
  return false;
}

// Returns the source names of the tiles, a name repeated right after itself written once.
std::string fromNames(const std::vector<const madeTile*>& tiles) {
  // Only neighbours are compared, so A, A, B, A gives A + B + A.
  std::vector<std::string> names;
  for (const auto* m : tiles)
    if (names.empty() || names.back() != m->p->info.Name) names.push_back(m->p->info.Name);
  return fmt::format("{}", fmt::join(names, " + "));
}

core::Result<> pickError(const fullPick& pick) {
  for (const auto& def : screens::fullLengthTable(pick.Venue)) {
    if (def.Name != pick.Name) continue;
    std::vector<std::string> sizes;
    for (const auto& t : def.Tiles) sizes.push_back(fmt::format("{} × {}", t.W, t.H));
    bool one = def.Tiles.size() == 1;
    return core::failf("the {} {} is put together from the {} tile{}. Tick {} too", pick.Venue, pick.Name,
                       fmt::join(sizes, " and "), one ? "" : "s", one ? "that screen" : "those screens");
  }
  return core::failf("{} has no {}", pick.Venue, pick.Name);
}

}  // namespace

core::Result<std::string> batchFormat(std::string_view format, const screens::Screen& s) {
  auto set = screens::parseFormat(format).value_or(screens::formatSet{.mp4 = true});
  // 7166 leaves 2 when divided by 4, so mp4+hap becomes mp4 there, while hap alone is an error
  // because nothing would be left.
  if (set.hap && (s.W % 4 != 0 || s.H % 4 != 0)) {
    if (!(set.mp4 || set.mov || set.prores))
      return core::failf(
          "{} is {} × {}, and HAP needs a width and height that divide by 4. Tick MP4, MOV or ProRes as well",
          screenName(s), s.W, s.H);
    set.hap = false;
  }
  // Works on what the HAP step left. 16384 itself still passes; at 20000 wide, mov+prores becomes
  // prores.
  if ((set.mp4 || set.mov) && (s.W > kMaxH264 || s.H > kMaxH264)) {
    if (!(set.hap || set.prores))
      return core::failf("{} is {} × {}, and MP4 and MOV can't be over {} pixels wide. Tick HAP or ProRes as well",
                         screenName(s), s.W, s.H, kMaxH264);
    set.mp4 = set.mov = false;
  }
  return set.String();
}

core::Result<std::vector<jobPart>> stitchParts(const std::vector<jobPart>& parts, const std::string& format,
                                               outputMap& outputs, const std::vector<fullPick>& picks) {
  // Offer the tiles, venues in order of first appearance.
  std::vector<std::string> venues;
  // The map sorts by name, so the order of first appearance is kept apart in venues.
  std::map<std::string, venueTiles> offered;
  for (const auto& p : parts) {
    if (!p.isVideo()) continue;
    for (const auto& t : p.targets) {
      auto own = screens::filesFor(p.name, t).first;
      std::string out = !own.H264.empty() ? own.H264 : !own.HAP.empty() ? own.HAP : own.ProRes;
      // A target shown on several screens of one venue is a single tile there, but each venue it
      // serves gets its own offer.
      std::set<std::string> seen;
      for (const auto& s : t.Screens) {
        if (screens::fullLengthTable(s.Venue).empty() || !seen.insert(s.Venue).second) continue;
        if (!offered.contains(s.Venue)) venues.push_back(s.Venue);
        auto& v = offered[s.Venue];
        v.tiles.push_back({p.name, t.Size});
        v.made.push_back({&p, &t, out});
      }
    }
  }

  std::vector<jobPart> result;
  std::set<std::pair<std::string, std::string>> done;
  for (const auto& venue : venues) {
    const auto& v = offered[venue];
    for (const auto& plan : media::planStitches(venue, v.tiles)) {
      const auto& def = plan.Def;
      if (!picks.empty() && !picked(picks, venue, def.Name)) continue;
      done.insert({venue, def.Name});
      std::vector<const madeTile*> tiles;
      for (int i : plan.Tiles) tiles.push_back(&v.made[i]);
      // The first tile's options, folder, length and frame rate stand for the whole file, so a
      // plan must hold at least one tile.
      const madeTile& lead = *tiles.front();

      std::string fmtText = screens::normFormat(format.empty() ? lead.t->Opt.Format : format);
      screens::Screen striped;
      striped.Screen = def.Name;
      striped.W = def.Row;
      // Types are judged on the striped picture, not on the tiles: its rows are stacked, so the
      // height is def.H times the row count.
      striped.H = def.H * def.Rows();
      auto chosen = batchFormat(fmtText, striped);
      if (!chosen) return std::unexpected(chosen.error());

      stitchJob job;
      job.plan = plan;
      job.opt = lead.t->Opt;
      job.opt.Format = *chosen;
      // A suffix such as _2 belongs to the tiles' names and must not reach the joined file.
      job.opt.Suffix.clear();
      if (job.opt.Duration <= 0) job.opt.Duration = lead.p->info.Duration;
      std::string stem = media::stitchName(fs::path(lead.p->name).parent_path().string(), plan);
      job.outs = screens::outputsFor(stem, job.opt);
      job.fps = lead.t->Opt.FPS > 0 ? lead.t->Opt.FPS : lead.p->info.FPS > 0 ? lead.p->info.FPS : 30;
      for (const auto* m : tiles) job.tiles.push_back(m->out);
      job.from = fromNames(tiles);

      for (const auto* path : {&job.outs.MP4, &job.outs.H264, &job.outs.HAP, &job.outs.ProRes}) {
        if (path->empty()) continue;
        // Lower case gives Goal.mov and goal.mov one key, as they are one file where the file
        // system ignores case.
        auto key = core::unicodeLower(*path);
        if (auto it = outputs.find(key); it != outputs.end())
          return core::failf("{} and the {} would both make {}. Rename one of them first", it->second, def.Name,
                             fs::path(*path).filename().string());
        // Entered at once, so later plans in this call are checked against it too. A failure
        // further on leaves these entries in the map.
        outputs[key] = def.Name;
      }
      jobPart part;
      part.name = stem;
      part.stitch = std::move(job);
      result.push_back(std::move(part));
    }
  }

  // One unmet pick fails the whole call, even when the others could be made.
  for (const auto& pick : picks)
    if (!done.contains({pick.Venue, pick.Name})) return std::unexpected(pickError(pick).error());
  return result;
}

}  // namespace jobs
