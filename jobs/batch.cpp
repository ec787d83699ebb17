/*
 * Answers three batch requests without starting a job. A body is decoded by the matching fromJSON
 * first, and a decode error is returned before a dialog opens or a file is checked. The pick and
 * check requests differ only in where the paths come from: both end in checkBatch and so give the
 * same verdicts. The full-length request plans from the paths and sizes in its body alone.
 */
#include "jobs/batch.h"

#include "app/dialogs.h"
#include "jobs/batch_check.h"
#include "media/stitch.h"
#include "screens/venues.h"

namespace jobs {

namespace {

using core::json::Value;
using core::json::Writer;

struct checkBody {
  std::vector<std::string> paths;
  std::vector<screens::Screen> screens;
};
void fromJSON(const core::json::Reader& r, checkBody& b) {
  r("paths", b.paths);
  r("screens", b.screens);
}

struct pickBody {
  std::vector<screens::Screen> screens;
};
void fromJSON(const core::json::Reader& r, pickBody& b) { r("screens", b.screens); }

struct madeFile {
  std::string path;
  std::vector<screens::Size> sizes;
};
void fromJSON(const core::json::Reader& r, madeFile& f) {
  r("path", f.path);
  r("sizes", f.sizes);
}

struct fullLengthBody {
  std::string venue;
  std::vector<madeFile> files;
};
void fromJSON(const core::json::Reader& r, fullLengthBody& b) {
  r("venue", b.venue);
  r("files", b.files);
}

}  // namespace

Value toJSON(const set& s) {
  return Writer().put("name", s.Name).put("stem", s.Stem).put("striped", s.Striped).put("files", s.Files).done();
}

core::Result<Value> batchPick(const app::app& a, std::string_view body) {
  auto b = core::json::decode<pickBody>(body);
  if (!b) return std::unexpected(b.error());
  auto paths = a.dialogs.windowsPick(true);
  if (!paths) return std::unexpected(paths.error());
  // Choosing nothing is a normal answer, not an error, and no check runs.
  if (paths->empty()) return Writer().put("cancelled", true).done();
  return Writer().put("files", checkBatch(a, *paths, b->screens)).done();
}

core::Result<Value> batchCheck(const app::app& a, std::string_view body) {
  auto b = core::json::decode<checkBody>(body);
  if (!b) return std::unexpected(b.error());
  return Writer().put("files", checkBatch(a, b->paths, b->screens)).done();
}

core::Result<Value> batchFullLength(std::string_view body) {
  auto b = core::json::decode<fullLengthBody>(body);
  if (!b) return std::unexpected(b.error());

  std::vector<screens::fullLengthInfo> defs;
  // A venue without an entry leaves defs empty and is not an error.
  const auto infos = screens::fullLengthInfos();
  if (auto it = infos.find(b->venue); it != infos.end()) defs = it->second;

  std::vector<media::stitchTile> tiles;
  // One tile per file and size: sizes s0 and s1 of A, then s2 of B, become tiles 0, 1 and 2. The
  // plans refer to tiles by these positions, so the list must not be reordered before they are
  // resolved below.
  for (const auto& f : b->files) {
    for (const auto& size : f.sizes) tiles.push_back({f.path, size});
  }
  std::vector<set> sets;
  for (const auto& plan : media::planStitches(b->venue, tiles)) {
    // The rows are stacked, so an H of 80 with 3 rows gives a height of 240.
    set s{plan.Def.Name, plan.Stem, {plan.Def.Row, plan.Def.H * plan.Def.Rows()}, {}};
    for (int i : plan.Tiles) s.Files.push_back(tiles[size_t(i)].Path);
    sets.push_back(std::move(s));
  }
  return Writer().put("defs", defs).put("sets", sets).done();
}

}  // namespace jobs
