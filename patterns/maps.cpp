/*
 * Draws the still pictures that show how a screen is divided: numbered module maps, a seam grid
 * and grey ramps. Both maps first get a list of cells, from moduleCells for uniform modules or
 * from the screen's own layout, and pass it to drawModuleMap, which paints the cells, cabinet
 * lines, labels and caption. The seam grid takes the same kind of list. Work goes run by run, so
 * modules and ramps start afresh at each run of LED while the numbering carries on. Later fills
 * cover earlier ones, so the drawing order matters.
 */
#include "patterns/maps.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "patterns/facts.h"

namespace patterns {

namespace {

using screens::moduleCell;
using screens::Rect;

constexpr media::Colour kWhite{255, 255, 255}, kBlackC{0, 0, 0}, kAmber{255, 210, 0};
constexpr media::Colour kPalette[3] = {{215, 35, 35}, {30, 170, 60}, {35, 80, 220}};

// Rounds up for a ≥ 0 and b ≥ 1: 100 px of 32 px modules give 131 ÷ 32 = 4, the last one cut off.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

runs orWhole(int64_t w, const runs& secs) { return secs.empty() ? runs{{0, w}} : secs; }

// The lines lie inside r, whose right and bottom are exclusive, so neighbouring cells do not draw
// over each other's edge.
void outline(image& img, const Rect& r, media::Colour c) {
  fill(img, {r.left, r.top, r.right, r.top + 1}, c);
  fill(img, {r.left, r.bottom - 1, r.right, r.bottom}, c);
  fill(img, {r.left, r.top, r.left + 1, r.bottom}, c);
  fill(img, {r.right - 1, r.top, r.right, r.bottom}, c);
}

size_t codePoints(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped, so a sign such as × counts once
  // though it takes two bytes.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The module map common to uniform modules and the screen's own layout.
image drawModuleMap(int64_t w, int64_t h, const std::vector<moduleCell>& cells, bool cabinets,
                    const std::function<std::string(int64_t runW)>& caption, const std::string& shortCaption,
                    const std::string& label, const runs& secs) {
  const int64_t u = unitOf(w, h);
  image img = blankImage(w, h);
  // This grey hatching stays visible only where no cell is filled over it, such as between two
  // runs.
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* row = &img.Pix[static_cast<size_t>(y) * w * 4];
    // (x + y) mod 12 < 2: two columns of every twelve, shifting by one per row.
    for (int64_t first : {(12 - y % 12) % 12, (13 - y % 12) % 12})
      for (int64_t x = first; x < w; x += 12) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 70;
  }

  // One face serves all labels, so it is sized for the narrowest and lowest cell and the longest
  // label, taking a character as 0.6 of the size wide. With 64 × 64 cells and 4 characters:
  // min(0.42 × 64, 0.9 × 64 ÷ 2.4) = min(26.9, 24) = 24.
  int64_t minW = w, minH = h;
  size_t longest = 1;
  for (const auto& c : cells) {
    minW = std::min(minW, c.r.right - c.r.left), minH = std::min(minH, c.r.bottom - c.r.top);
    longest = std::max(longest, codePoints(c.label));
  }
  auto cellFace = monoFace(std::min(0.42 * double(minH), 0.9 * double(minW) / std::max(1.0, 0.6 * double(longest))));

  for (const auto& c : cells) {
    const Rect& r = c.r;
    const int64_t cw = r.right - r.left, ch = r.bottom - r.top;
    // Neighbours in a row or column differ by one in row + col, so they never share a colour.
    fill(img, r, kPalette[(c.row + c.col) % 3]);
    // Both diagonals take one step per pixel of the longer side, which leaves no holes: in an 8 ×
    // 4 cell each y is drawn for two x.
    const int64_t L = std::max(cw, ch);
    for (int64_t i = 0; i < L; ++i) {
      const int64_t y = r.top + i * ch / L;
      blend(img, r.left + i * cw / L, y, kWhite, 140);
      blend(img, r.right - 1 - i * cw / L, y, kWhite, 140);
    }
    outline(img, r, kWhite);
  }
  if (cabinets) cabinetLines(img, cells, u);

  // The caption sits in the widest run, so secs must not be empty; both callers put the whole
  // width in place of an empty list.
  const auto& run = *widestRun(secs);
  std::string text = caption(run.W);
  if (!label.empty()) text = label + " · " + text;
  double size = std::min(48.0, 0.2 * double(h));
  auto face = monoFace(size);
  // The full text is used only up to a third of the run. Otherwise the short caption, without the
  // label, shrinks by 15% a step until it fits half the run less 16 px or the size is down to
  // about 6.
  if (media::textWidth(*face, text) > run.W / 3) {
    text = shortCaption;
    while (media::textWidth(*face, text) > run.W / 2 - 16 && size > 6) face = monoFace(size *= 0.85);
  }
  const int64_t cx = run.X + run.W / 2;
  // The caption's box is worked out before the labels are drawn, so that they can keep clear of
  // it, and is clipped to the picture.
  Rect box = measure(*face, cx, h / 2, 'c', text);
  const int64_t p = std::max<int64_t>((box.bottom - box.top) / 3, 4);
  box = grown(box, 2 * p, p);
  box = {std::max<int64_t>(box.left, 0), std::max<int64_t>(box.top, 0), std::min(box.right, w),
         std::min(box.bottom, h)};

  for (const auto& c : cells) {
    const int64_t mx = (c.r.left + c.r.right) / 2, my = (c.r.top + c.r.bottom) / 2;
    const Rect lb = measure(*cellFace, mx, my, 'c', c.label);
    // A label is left out rather than cut: when it would touch the caption, when its cell is
    // narrower than the text, as a cut-off last column can be, or when it reaches more than a
    // pixel outside the picture.
    if (overlaps(grown(lb, 2, 2), box)) continue;
    if (c.r.right - c.r.left < lb.right - lb.left) continue;
    if (lb.left + 1 < 0 || lb.top + 1 < 0 || lb.right - 1 > w || lb.bottom - 1 > h) continue;
    // Black copies shifted by one pixel make a dark rim that keeps the white label readable on
    // every cell colour.
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}})
      patterns::text(img, *cellFace, kBlackC, mx + dx, my + dy, 'c', c.label);
    patterns::text(img, *cellFace, kWhite, mx, my, 'c', c.label);
  }
  fill(img, box, kWhite);
  patterns::text(img, *face, kBlackC, cx, h / 2, 'c', text);
  return img;
}

}  // namespace

// mw and mh must be at least 1. Cabinets count only when cw and ch are both at least 1; otherwise
// the modules are numbered straight through.
std::vector<moduleCell> moduleCells(int64_t h, int64_t mw, int64_t mh, int64_t cw, int64_t ch, const runs& secs) {
  const int64_t rows = ceilDiv(h, mh);
  const bool cabs = cw >= 1 && ch >= 1;
  struct runGrid {
    int64_t cols, colsBefore, across, cabsBefore;
  };
  // The counts of each run are settled first because cells are made row by row across all runs,
  // while cabinet numbers finish one run before the next begins.
  std::vector<runGrid> grids;
  int64_t colsBefore = 0, cabsBefore = 0;
  for (const auto& r : secs) {
    const int64_t cols = ceilDiv(r.W, mw), across = cabs ? ceilDiv(cols, cw) : 0;
    grids.push_back({cols, colsBefore, across, cabsBefore});
    colsBefore += cols;
    if (cabs) cabsBefore += across * ceilDiv(rows, ch);
  }
  std::vector<moduleCell> cells;
  // Row by row across the runs, which is also the order of the plain numbering.
  for (int64_t i = 0; i < rows; ++i)
    for (size_t k = 0; k < secs.size(); ++k) {
      const auto& r = secs[k];
      const auto& g = grids[k];
      for (int64_t j = 0; j < g.cols; ++j) {
        moduleCell c;
        // The last column ends with its run and the last row with the picture: in a run 100 px
        // wide, 32 px modules end with one from 96 to 100.
        c.r = {r.X + mw * j, mh * i, std::min(r.X + mw * (j + 1), r.X + r.W), std::min(mh * (i + 1), h)};
        c.col = j + g.colsBefore;
        c.row = i;
        if (cabs) {
          // With 2 × 2 cabinets, two across, row 2 and column 3 give cabinet 2 × 1 + 1 + 1 = 4 and
          // module 2 × 0 + 1 + 1 = 2, so "4.2". A cut-off cabinet keeps the numbering of a full
          // one: with one column left its modules are 1 and 3.
          c.label = fmt::format("{}.{}", g.across * (i / ch) + j / cw + g.cabsBefore + 1, cw * (i % ch) + j % cw + 1);
          c.cabLeft = j % cw == 0;
          c.cabTop = i % ch == 0;
        }
        cells.push_back(std::move(c));
      }
    }
  if (!cabs) {
    // Numbers are padded to two digits at most: 9 cells start at "1", 12 cells and 120 cells both
    // at "01".
    const int digits = std::min<int>(static_cast<int>(std::to_string(cells.size()).size()), 2);
    for (size_t n = 0; n < cells.size(); ++n) cells[n].label = fmt::format("{:0{}}", n + 1, digits);
  }
  return cells;
}

image moduleMap(int64_t w, int64_t h, int64_t mw, int64_t mh, int64_t cw, int64_t ch, const std::string& label,
                const runs& given) {
  const runs secs = orWhole(w, given);
  const auto cells = moduleCells(h, mw, mh, cw, ch, secs);
  const bool cabinets = cw > 0 && ch > 0;
  // W is the width of the run that holds the caption, so the module count and the notes on cut-off
  // columns describe that run, not the whole picture.
  auto caption = [&](int64_t W) {
    if (cabinets)
      return fmt::format("{}×{} · module {}×{} · cabinet {}×{} modules · labels cabinet.module", w, h, mw, mh, cw, ch);
    std::string t = fmt::format("{} × {} modules", ceilDiv(W, mw), ceilDiv(h, mh));
    const bool cutW = W % mw != 0, cutH = h % mh != 0;
    if (cutH && !cutW) t += " (the bottom row cut off)";
    else if (cutH && cutW) t += " (the last column and bottom row cut off)";
    else if (cutW) t += " (the last column cut off)";
    if (secs.size() > 1) t += fmt::format(" in this run of LED, {} runs", secs.size());
    return fmt::format("{}×{} · module {}×{} · {}", w, h, mw, mh, t);
  };
  return drawModuleMap(w, h, cells, cabinets, caption, fmt::format("{}×{} · {}×{}", w, h, mw, mh), label, secs);
}

image layoutMap(int64_t w, int64_t h, const std::vector<screens::CabRun>& cabRuns,
                const std::vector<screens::CabRow>& rows, const std::string& label, const runs& given) {
  const runs secs = orWhole(w, given);
  const auto cabs = screens::placeCabs(w, h, cabRuns, rows, secs);
  const auto cells = screens::layoutCells(cabs);
  std::vector<std::string> parts;
  // Empty descriptions are dropped so that no stray separator appears in the caption.
  for (std::string t : {screens::cabsText(cabRuns), screens::rowsText(rows)})
    if (!t.empty()) parts.push_back(std::move(t));
  std::string text =
      fmt::format("{}×{} · {} cabinets: {} · labels cabinet.module", w, h, cabs.size(), fmt::join(parts, " · "));
  if (std::string n = screens::cabsNote(w, cabRuns, secs); !n.empty()) text += " · " + n;
  if (std::string n = screens::rowsNote(h, rows); !n.empty()) text += " · " + n;
  // The caption ignores the run width because the layout text describes the whole screen.
  return drawModuleMap(
      w, h, cells, true, [&](int64_t) { return text; }, fmt::format("{}×{} · {} cabinets", w, h, cabs.size()), label,
      secs);
}

// A given layout replaces the uniform modules, and mw, mh, cw and ch are then unused. An empty
// secs is not taken as the whole width here: no grid lines or end columns are drawn.
image seamGrid(int64_t w, int64_t h, int64_t mw, int64_t mh, int64_t cw, int64_t ch, const runs& secs,
               const std::vector<moduleCell>* layout) {
  const int64_t u = unitOf(w, h);
  image img = blankImage(w, h);
  // Lines are 8 px apart and every eighth is brighter. Columns are counted from the run's start,
  // so each run begins with a bright line.
  auto grey = [](int64_t offset) -> media::Colour {
    const uint8_t v = offset % 64 == 0 ? 110 : 55;
    return {v, v, v};
  };
  for (const auto& r : secs) {
    for (int64_t x = r.X; x < r.X + r.W; x += 8) fill(img, {x, 0, x + 1, h}, grey(x - r.X));
    for (int64_t y = 0; y < h; y += 8) fill(img, {r.X, y, r.X + r.W, y + 1}, grey(y));
  }
  const auto own = layout ? std::vector<moduleCell>{} : moduleCells(h, mw, mh, cw, ch, secs);
  const auto& cells = layout ? *layout : own;
  constexpr media::Colour kRed{255, 40, 40}, kGreen{0, 230, 80};
  for (const auto& c : cells) {
    const Rect& r = c.r;
    outline(img, r, kWhite);
    // Each corner arm is a quarter of the shorter side, at least 3 px. A 64 px module gets arms of
    // 16; an 8 px one would need 2 × 3 px in the 4 px left inside, so it gets none.
    const int64_t t = std::min(r.right - r.left, r.bottom - r.top), k = std::max<int64_t>(t / 4, 3);
    const Rect in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    if (2 * k < in.right - in.left && 2 * k < in.bottom - in.top) {
      fill(img, {in.left, in.top, in.left + k, in.top + 1}, kRed);
      fill(img, {in.left, in.top, in.left + 1, in.top + k}, kRed);
      fill(img, {in.right - k, in.top, in.right, in.top + 1}, kRed);
      fill(img, {in.right - 1, in.top, in.right, in.top + k}, kRed);
      fill(img, {in.left, in.bottom - 1, in.left + k, in.bottom}, kRed);
      fill(img, {in.left, in.bottom - k, in.left + 1, in.bottom}, kRed);
      fill(img, {in.right - k, in.bottom - 1, in.right, in.bottom}, kRed);
      fill(img, {in.right - 1, in.bottom - k, in.right, in.bottom}, kRed);
    }
    // The centre cross has arms of a fifth of the shorter side, at least 2 px: in a 64 px module s
    // = 12, so it is 25 px across.
    const int64_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2, s = std::max<int64_t>(t / 5, 2);
    fill(img, {mx - s, my, mx + s + 1, my + 1}, kGreen);
    fill(img, {mx, my - s, mx + 1, my + s + 1}, kGreen);
  }
  // Cabinet lines go over the white outlines, and the end columns last, so that the run ends stay
  // visible on top of everything.
  if (layout || (cw > 0 && ch > 0)) cabinetLines(img, cells, u);
  endColumns(img, secs, u);
  return img;
}

image greyRamps(int64_t w, int64_t h, const runs& secs) {
  image img = blankImage(w, h);
  // The labels share one size, so it is fitted to the step width of the narrowest run.
  int64_t step = w;
  for (const auto& r : secs) step = std::min(step, r.W / 11);
  const int64_t c = h / 2;
  const auto face = fitFace(step - 6, {"100%"}, std::min(40.0, 0.42 * double(c)), 6);
  for (const auto& r : secs) {
    for (int64_t i = 0; i <= 10; ++i) {
      // Each step ends exactly where the next begins, and the last at the run's end, so the
      // rounding of the division leaves no gap.
      const int64_t x0 = r.X + r.W * i / 11, x1 = r.X + r.W * (i + 1) / 11;
      const uint8_t v = static_cast<uint8_t>(std::lround(double(i) * 255 / 10));
      fill(img, {x0, 0, x1, c}, {v, v, v});
      if (face.fits)
        patterns::text(img, *face.face, i < 6 ? kWhite : kBlackC, (x0 + x1) / 2, h / 4, 'c',
                       fmt::format("{}%", i * 10));
    }
    // The lower half holds a grey, a red, a green and a blue ramp; when it is under 8 px high,
    // only the grey one.
    const int bands = h - c < 8 ? 1 : 4;
    const double bandH = double(h - c) / bands;
    for (int b = 0; b < bands; ++b) {
      const int64_t y0 = c + std::llround(b * bandH), y1 = c + std::llround((b + 1) * bandH);
      if (y0 >= y1) continue;
      uint8_t* first = &img.Pix[static_cast<size_t>(y0) * w * 4];
      for (int64_t j = 0; j < r.W; ++j) {
        // Dividing by W − 1 brings the last column to exactly 255; the lower limit of 1 avoids a
        // division by zero in a run one pixel wide.
        const auto v = static_cast<uint8_t>(std::lround(double(j) * 255 / double(std::max<int64_t>(r.W - 1, 1))));
        uint8_t* px = first + (r.X + j) * 4;
        px[0] = b == 0 || b == 1 ? v : 0;
        px[1] = b == 0 || b == 2 ? v : 0;
        px[2] = b == 0 || b == 3 ? v : 0;
      }
      // All rows of a band are alike, so the first is worked out and copied down.
      for (int64_t y = y0 + 1; y < y1; ++y)
        std::copy_n(first + r.X * 4, r.W * 4, &img.Pix[(static_cast<size_t>(y) * w + r.X) * 4]);
    }
  }
  return img;
}

void cabinetLines(image& img, const std::vector<moduleCell>& cells, int64_t u) {
  // Lines are drawn only along the left and top of a cabinet, inside its own cells, so two
  // cabinets share one line between them.
  const int64_t t = std::max<int64_t>(2 * u, 2);
  for (const auto& c : cells) {
    if (c.cabLeft) fill(img, {c.r.left, c.r.top, c.r.left + t, c.r.bottom}, kAmber);
    if (c.cabTop) fill(img, {c.r.left, c.r.top, c.r.right, c.r.top + t}, kAmber);
  }
}

// The leftmost run wins a tie, and an empty list gives null. The result points into secs and is
// valid only as long as that list is.
const screens::segment* widestRun(const runs& secs) {
  const screens::segment* best = nullptr;
  for (const auto& r : secs)
    if (!best || r.W > best->W) best = &r;
  return best;
}

// Green marks the start of each run and red its end. The width is capped at a quarter of the run
// so the two cannot meet: with u = 2, a run of 100 gets 8 px, one of 12 only 3.
void endColumns(image& img, const runs& secs, int64_t u) {
  for (const auto& r : secs) {
    const int64_t d = std::min(r.W / 4, 4 * u);
    fill(img, {r.X, 0, r.X + d, img.H}, {0, 255, 0});
    fill(img, {r.X + r.W - d, 0, r.X + r.W, img.H}, {255, 0, 0});
  }
}

}  // namespace patterns
