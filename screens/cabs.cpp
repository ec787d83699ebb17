/*
 * Turns a cabinet layout, given as runs along the width and optional row bands down the height,
 * into numbered pixel rectangles and then module cells, and puts it into words and keys. validCabs
 * and validRows hold the allowed ranges; placeCabs does not check them itself. Its sorted,
 * numbered cabinets are what layoutCells splits. cabsNote and rowsNote place nothing: they compare
 * plain sums with the space there is. No state is kept between calls.
 */
#include "screens/cabs.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "core/text.h"

namespace screens {

core::json::Value toJSON(const CabRun& c) {
  return core::json::Writer()
      .put("n", c.N)
      .put("w", c.W)
      .omitEmpty("h", c.H)
      .omitEmpty("mw", c.MW)
      .omitEmpty("mh", c.MH)
      .done();
}

void fromJSON(const core::json::Reader& r, CabRun& c) {
  r("n", c.N);
  r("w", c.W);
  r("h", c.H);
  r("mw", c.MW);
  r("mh", c.MH);
}

core::json::Value toJSON(const CabRow& c) { return core::json::Writer().put("n", c.N).put("h", c.H).done(); }

void fromJSON(const core::json::Reader& r, CabRow& c) {
  r("n", c.N);
  r("h", c.H);
}

namespace {

bool within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// thousands() for a signed number.
std::string grouped(int64_t n) { return n < 0 ? "-" + core::thousands(-static_cast<uint64_t>(n)) : core::thousands(n); }

// Returns "" when total equals want, else the note with "short of"/"more than" and what.
std::string sumNote(const char* what, int64_t total, int64_t want, const char* of) {
  if (total == want) return "";
  if (total < want)
    return fmt::format("the {} add up to {} px, {} px short of {}", what, grouped(total), grouped(want - total), of);
  return fmt::format("the {} add up to {} px, {} px more than {}", what, grouped(total), grouped(total - want), of);
}

}  // namespace

core::Result<> validCabs(const std::vector<CabRun>& runs) {
  int64_t total = 0;
  // A bad run is reported ahead of an excessive total, since the total is only judged after the
  // loop. Height 0 passes, width 0 does not.
  for (size_t i = 0; i < runs.size(); ++i) {
    const CabRun& c = runs[i];
    if (!within(c.N, 1, 2000) || !within(c.W, 1, 16384) || !within(c.H, 0, 4096) || !within(c.MW, 0, 4096) ||
        !within(c.MH, 0, 4096))
      return core::failf("cabinet row {}: enter how many, and their width and height in pixels", i + 1);
    total += c.N;
  }
  if (total > 5000) return core::fail("a layout can have up to 5000 cabinets");
  return {};
}

core::Result<> validRows(const std::vector<CabRow>& rows) {
  int64_t total = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    // A band has no full-height meaning for 0, so its height starts at 1.
    if (!within(rows[i].N, 1, 500) || !within(rows[i].H, 1, 8192))
      return core::failf("cabinet rows {}: enter how many rows and their height in pixels", i + 1);
    total += rows[i].N;
  }
  if (total > 500) return core::fail("a layout can have up to 500 rows");
  return {};
}

std::vector<cabinet> placeCabs(int64_t w, int64_t h, const std::vector<CabRun>& runs, const std::vector<CabRow>& rows,
                               const std::vector<segment>& secs) {
  // The list must hold at least one section, because sec[0] is read below.
  std::vector<segment> sec = secs.empty() ? std::vector<segment>{{0, w}} : secs;

  struct band {
    int64_t top, bottom;
  };
  std::vector<band> bands;
  int64_t y = 0;
  // y runs on through the bands and stops at h. With h 100, 2 rows of 60 and 4 of 10 give 0 to 60
  // and 60 to 100; y is then 120, so the rows of 10 add nothing.
  for (const auto& b : rows)
    for (int64_t i = 0; i < b.N && y < h; ++i, y += b.H) bands.push_back({y, std::min(y + b.H, h)});

  std::vector<cabinet> out;
  size_t cur = 0;
  int64_t x = sec[0].X;
  for (const auto& run : runs) {
    int64_t ch = run.H > 0 && run.H <= h ? run.H : h;
    // x moves to the next section until the cabinet fits or the last section is reached. With
    // sections 0 to 400 and 500 to 1000 and width 200, the third cabinet would end at 600, so it
    // starts at 500. cur never goes back, so a skipped remainder stays empty.
    for (int64_t i = 0; i < run.N; ++i) {
      while (cur + 1 < sec.size() && x + run.W > sec[cur].X + sec[cur].W) x = sec[++cur].X;
      auto add = [&](int64_t top, int64_t bottom) { out.push_back({{x, top, x + run.W, bottom}, run.MW, run.MH, 0}); };
      // Bands take the place of the run's own height; ch only counts without them.
      if (!rows.empty()) {
        for (const auto& b : bands) add(b.top, b.bottom);
      } else {
        for (int64_t t = 0; t < h; t += ch) add(t, std::min(t + ch, h));
      }
      x += run.W;
    }
  }
  // Cabinets were added column by column, so they must be sorted before they are numbered along
  // each row.
  std::stable_sort(out.begin(), out.end(), [](const cabinet& a, const cabinet& b) {
    return a.r.top != b.r.top ? a.r.top < b.r.top : a.r.left < b.r.left;
  });
  for (size_t i = 0; i < out.size(); ++i) out[i].n = static_cast<int>(i + 1);
  return out;
}

std::vector<moduleCell> layoutCells(const std::vector<cabinet>& cabs) {
  struct grid {
    int64_t mw, mh, cols, rows;
  };
  std::vector<grid> g(cabs.size());
  for (size_t i = 0; i < cabs.size(); ++i) {
    const cabinet& c = cabs[i];
    int64_t cw = c.r.right - c.r.left, chh = c.r.bottom - c.r.top;
    // One module side alone is not enough for a split; the whole cabinet then acts as one module.
    bool split = c.mw > 0 && c.mh > 0;
    int64_t mw = split ? c.mw : cw, mh = split ? c.mh : chh;
    // A cabinet with no area has no modules (and no division by zero).
    bool area = cw > 0 && chh > 0;
    // Rounds up so that a cut module still counts: 330 px at 160 gives (330 + 159) / 160 = 3
    // columns.
    g[i] = {mw, mh, area ? (cw + mw - 1) / mw : 0, area ? (chh + mh - 1) / mh : 0};
  }

  // First module column of each cabinet: the module columns of the cabinets left of
  // it in its row of cabinets (same top edge).
  std::vector<int64_t> firstCol(cabs.size(), 0);
  // Grouping and sorting indexes leaves cabs in its order, which the output follows. Two cabinets
  // of 3 columns each get first columns 0 and 3.
  std::map<int64_t, std::vector<size_t>> byTop;
  for (size_t i = 0; i < cabs.size(); ++i) byTop[cabs[i].r.top].push_back(i);
  for (auto& [top, idx] : byTop) {
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return cabs[a].r.left < cabs[b].r.left; });
    int64_t sum = 0;
    for (size_t i : idx) {
      firstCol[i] = sum;
      sum += g[i].cols;
    }
  }

  std::vector<moduleCell> out;
  for (size_t i = 0; i < cabs.size(); ++i) {
    const cabinet& c = cabs[i];
    const grid& m = g[i];
    bool single = m.cols * m.rows == 1;
    for (int64_t j = 0; j < m.rows; ++j) {
      for (int64_t k = 0; k < m.cols; ++k) {
        moduleCell cell;
        cell.r = {c.r.left + k * m.mw, c.r.top + j * m.mh, std::min(c.r.left + (k + 1) * m.mw, c.r.right),
                  std::min(c.r.top + (j + 1) * m.mh, c.r.bottom)};
        cell.col = firstCol[i] + k;
        // Whole division by this cabinet's own module height: top 160 at height 80 starts at row
        // 2. The height is above 0 here, as a cabinet without area has no rows to loop over.
        cell.row = c.r.top / m.mh + j;
        // Modules are numbered from 1 along each row: with 2 columns, the first module of the
        // second row is 0 + 1 * 2 + 1 = 3.
        cell.label = single ? fmt::format("{}", c.n) : fmt::format("{}.{}", c.n, k + j * m.cols + 1);
        cell.cabLeft = k == 0;
        cell.cabTop = j == 0;
        out.push_back(std::move(cell));
      }
    }
  }
  return out;
}

std::string cabsNote(int64_t w, const std::vector<CabRun>& runs, const std::vector<segment>& secs) {
  int64_t visible = w;
  if (!secs.empty()) {
    // Only lit columns count: a 1000 px screen with a zone from 400 to 500 has 900 to fill.
    visible = 0;
    for (const auto& s : secs) visible += s.W;
  }
  int64_t total = 0;
  for (const auto& r : runs) total += r.N * r.W;
  return sumNote("cabinets", total, visible, "the screen's LED");
}

std::string rowsNote(int64_t h, const std::vector<CabRow>& rows) {
  // Without this, a layout with no bands would be reported as short by the full height.
  if (rows.empty()) return "";
  int64_t total = 0;
  for (const auto& r : rows) total += r.N * r.H;
  return sumNote("rows", total, h, "the screen's height");
}

std::string rowsText(const std::vector<CabRow>& rows) {
  if (rows.empty()) return "";
  std::string out = "rows ";
  for (size_t i = 0; i < rows.size(); ++i) out += fmt::format("{}{} × {}", i ? ", " : "", rows[i].N, rows[i].H);
  return out;
}

std::string cabsText(const std::vector<CabRun>& runs) {
  std::string out;
  for (size_t i = 0; i < runs.size(); ++i) {
    const CabRun& c = runs[i];
    if (i) out += ", ";
    out += fmt::format("{} × {}", c.N, c.W);
    if (c.H > 0) out += fmt::format("×{}", c.H);
    if (c.MW > 0 && c.MH > 0) out += fmt::format(" (modules {}×{})", c.MW, c.MH);
  }
  return out;
}

// The "r" keeps band entries apart from run entries. Equal neighbours are not merged, so 10
// cabinets and 5 plus 5 give different keys.
std::string cabsKey(const std::vector<CabRun>& runs, const std::vector<CabRow>& rows) {
  std::string key;
  for (const auto& c : runs) key += fmt::format("{}:{}x{}/{}x{};", c.N, c.W, c.H, c.MW, c.MH);
  for (const auto& r : rows) key += fmt::format("r{}:{};", r.N, r.H);
  return key;
}

}  // namespace screens
