/*
 * Draws two moving test pictures, each in two stages: newSyncDraw and newMotionBands work out the
 * layout once, then paintSync and paintMotion repaint the whole canvas for a given frame number.
 * The sweep, timecode, lit cell and line positions are computed from that number, not from the
 * previous canvas. The sync layout also owns a scratch block that every paintSync call overwrites,
 * so one layout must not be painted from two threads at once.
 */
#include "patterns/sync.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "patterns/badge.h"
#include "patterns/facts.h"
#include "patterns/gen_state.h"
#include "patterns/maps.h"

namespace patterns {

namespace {

constexpr media::Colour kWhite{255, 255, 255};

void clear(image& img) {
  for (size_t i = 0; i < img.Pix.size(); i += 4) img.Pix[i] = img.Pix[i + 1] = img.Pix[i + 2] = 0, img.Pix[i + 3] = 255;
}

void pasteBadges(const genState& g, int64_t n, image& canvas) {
  if (!g.badge) return;
  for (const auto& at : g.logoSpots(n)) pasteRGBA(canvas, *g.badge, at.x, at.y);
}

}  // namespace

syncDraw newSyncDraw(int64_t w, int64_t A, const std::string& tcStart, const std::vector<screens::segment>& runs,
                     double fps) {
  syncDraw d;
  d.r = media::ltcRateFor(fps);
  // A start text that does not parse falls back to the default timecode, and a frame field beyond
  // the rate is held to its last frame.
  const auto tc = media::parseTimecode(tcStart).value_or(media::timecode{});
  const int64_t N = d.r.Nominal, c = int64_t(tc.hours) * 60 + tc.minutes;
  d.n0 = N * (tc.seconds + 60 * c) + std::min<int64_t>(tc.frames, N - 1);
  // Drop-frame counting skips two labels each minute except every tenth, so they come off to get
  // real frames. For 01:00:00:00 at 30 nominal, 108000 - 2 × (60 - 6) = 107892.
  if (d.r.Drop) d.n0 -= 2 * (c - c / 10);

  d.sh = isTall(w, A) ? std::max<int64_t>(std::min<int64_t>(std::min(w, A) / 7, 320), 64) : A;
  d.cells = std::max<int64_t>(1, std::llround(fps));
  // One block size serves all runs and is measured on the widest, so narrower runs may get no
  // block below.
  const screens::segment* widest = widestRun(runs);
  const int64_t wide = widest ? widest->W : w;
  d.pad = std::max<int64_t>(std::min<int64_t>(std::max<int64_t>(d.sh / 8, 6), wide / 20), 2);
  const int64_t tr = wide - 2 * d.pad - 8;
  std::string sample = "00:00:00:00 · F 00000";
  auto face = fitFace(tr, {sample}, 0.36 * double(d.sh), 6);
  // Without room for the frame counter the block shows the timecode alone, and paintSync follows
  // the same flag.
  if (!face.fits) {
    d.short_ = true;
    sample = "00:00:00:00";
    face = fitFace(tr, {sample}, 0.36 * double(d.sh), 6);
  }
  d.face = face.face;
  const int64_t tw = media::textWidth(*d.face, sample);
  d.cw = std::min<int64_t>(tr / d.cells, std::max<int64_t>(d.sh / 10, 3));
  // Cells are painted one pixel narrower than their pitch, so a pitch of 1 would leave nothing to
  // see; 0 turns the row of cells off.
  if (d.cw < 2) d.cw = 0;
  d.blkW = std::max(tw, d.cells * d.cw) + 2 * d.pad;
  d.blk = blankImage(d.blkW, d.sh);

  // Rows sit at the centres of equal slices. With A at 1920 and a block height of 154 there are 6
  // rows, the first centred at 160 with its top at 83.
  const int64_t k = std::max<int64_t>(1, A / (2 * d.sh));
  for (int64_t i = 0; i < k; ++i) d.rows.push_back(A * (2 * i + 1) / (2 * k) - d.sh / 2);
  const int64_t gap = std::max<int64_t>(d.blkW / 2, 60);
  for (const auto& r : runs) {
    if (r.W < d.blkW + 8) continue;
    const int64_t count = std::max<int64_t>(1, (r.W + gap) / (d.blkW + gap));
    for (int64_t i = 0, x = r.X + (r.W - count * d.blkW - (count - 1) * gap) / 2; i < count; ++i, x += d.blkW + gap)
      d.blocks.push_back(x);
  }
  return d;
}

// Converts the picture frame to a timecode frame, adds the start and formats the label, with hours
// wrapping at 24. The tiny addition stops a product just below a whole number from losing a frame.
std::string syncDraw::timecode(int64_t n, double fps) const {
  const int64_t b = static_cast<int64_t>(std::floor(double(n) * r.Rate / fps + 1e-9));
  int64_t F = n0 + b;
  // Puts the skipped labels back: ten minutes hold 17982 real frames, 18 fewer than their labels.
  // Frame 1799 stays 00:00:59;29, while 1800 gains 2 and becomes 00:01:00;02.
  if (r.Drop) {
    const int64_t rest = F % 17982;
    F = rest > 1 ? F + 18 * (F / 17982) + 2 * ((rest - 2) / 1798) : F + 18 * (F / 17982);
  }
  const int64_t N = r.Nominal;
  return fmt::format("{:02}:{:02}:{:02}{}{:02}", (F / (3600 * N)) % 24, (F / (60 * N)) % 60, (F / N) % 60,
                     r.Drop ? ";" : ":", F % N);
}

void paintSync(const genState& g, const syncDraw& d, int64_t n, image& canvas) {
  const int64_t u = unitOf(g.w, g.h), w = g.w, h = g.h;
  clear(canvas);
  pasteBadges(g, n, canvas);

  // The bar crosses in two seconds. At 25 fps it starts at the left edge on frame 0 and touches
  // the right edge on frame 49; dividing by P - 1 is what makes it reach that edge.
  const int64_t P = std::max<int64_t>(1, std::llround(2 * g.fps));
  const int64_t x = (w - 8 * u) * (n % P) / std::max<int64_t>(P - 1, 1);
  fill(canvas, {x, 0, x + 8 * u, h}, {0, 200, 255});

  image& blk = d.blk;
  clear(blk);
  const std::string tc = d.timecode(n, g.fps);
  patterns::text(blk, *d.face, kWhite, d.pad, static_cast<int64_t>(std::floor(0.34 * double(d.sh))), 'l',
                 d.short_ ? tc : fmt::format("{} · F {:05}", tc, n));
  const int64_t sy = static_cast<int64_t>(std::floor(0.66 * double(d.sh))), shh = std::max<int64_t>(d.sh / 5, 3);
  for (int64_t i = 0; d.cw > 0 && i < d.cells; ++i) {
    // The lit cell counts frames within the second. The first cell is reddish when unlit, to mark
    // where the count restarts.
    const media::Colour c = i == n % d.cells ? kWhite : i == 0 ? media::Colour{120, 40, 40} : media::Colour{50, 50, 50};
    fill(blk, {d.pad + i * d.cw, sy, d.pad + (i + 1) * d.cw - 1, sy + shh}, c);
  }
  for (int64_t by : d.rows)
    for (int64_t bx : d.blocks) pasteRGBA(canvas, blk, bx, by);

  // The edges flash for about a tenth of each second, at least one frame: at 25 fps, frames 0 to
  // 2.
  const int64_t second = std::max<int64_t>(1, std::llround(g.fps));
  if (n % second < std::max<int64_t>(1, std::llround(g.fps / 10))) {
    fill(canvas, {0, 0, w, 2 * u}, kWhite);
    fill(canvas, {0, h - 2 * u, w, h}, kWhite);
  }
  endColumns(canvas, g.secs, u);
}

// Splits the height A into three bands with faster, wider-spaced lines going down. Each band
// starts u below its edge, leaving room for the grey rule paintMotion draws above it. Bands come
// back without labels when they are too low or the text does not fit.
std::vector<motionBand> newMotionBands(int64_t w, int64_t h, int64_t A, const std::vector<screens::segment>& runs) {
  const int64_t u = unitOf(w, h);
  const int64_t edge[4] = {u, A / 3, 2 * A / 3, A - u};
  const int64_t spec[3][3] = {{2 * u, 16 * u, u}, {8 * u, 32 * u, u}, {24 * u, 64 * u, 2 * u}};
  std::vector<motionBand> bands;
  std::vector<std::string> texts;
  int64_t lowest = A;
  for (int k = 0; k < 3; ++k) {
    bands.push_back({edge[k] + u, edge[k + 1], spec[k][0], spec[k][1], spec[k][2], nullptr});
    texts.push_back(fmt::format(" {} px/frame ", spec[k][0]));
    lowest = std::min(lowest, edge[k + 1] - edge[k] - u);
  }
  const int64_t c = std::min(A, lowest);
  if (c <= 7) return bands;
  int64_t narrowest = w;
  for (const auto& r : runs) narrowest = std::min(narrowest, r.W);
  // All three labels share one face, sized for the lowest band and for 45 % of the narrowest run,
  // so a label can fit in any run.
  const auto face = fitFace(static_cast<int64_t>(0.45 * double(std::min(w, narrowest))), texts,
                            std::min(0.7 * double(c), 40.0 * double(u)), 6);
  if (!face.fits) return bands;
  const int64_t lh = std::min<int64_t>(static_cast<int64_t>(std::floor(1.6 * face.size)), c);
  for (int k = 0; k < 3; ++k) {
    image label = blankImage(media::textWidth(*face.face, texts[k]) + 4, lh);
    patterns::text(label, *face.face, {255, 210, 0}, 2, lh / 2, 'l', texts[k]);
    bands[k].label = std::make_shared<const image>(std::move(label));
  }
  return bands;
}

void paintMotion(const genState& g, const std::vector<motionBand>& bands, int64_t n, image& canvas) {
  const int64_t u = unitOf(g.w, g.h), w = g.w;
  clear(canvas);
  constexpr media::Colour kGrey{90, 90, 90};
  for (const auto& b : bands) {
    fill(canvas, {0, b.y0 - u, w, b.y0}, kGrey);
    // Wrapping the offset by the period keeps the lines evenly spaced. With speed 8 and period 64,
    // frame 10 starts at 80 % 64 = 16, then 80, 144 and so on.
    for (int64_t x = (n * b.speed) % b.period; x < w; x += b.period) fill(canvas, {x, b.y0, x + b.lw, b.y1}, kWhite);
  }
  if (!bands.empty()) fill(canvas, {0, bands.back().y1, w, bands.back().y1 + u}, kGrey);
  // Badges go over the lines and labels over the badges, so the speed stays readable where they
  // meet.
  pasteBadges(g, n, canvas);
  for (const auto& b : bands) {
    if (!b.label) continue;
    const int64_t y = b.y0 + (b.y1 - b.y0 - b.label->H) / 2;
    // Labels repeat every 2048 pixels within a run, and one that would cross the run's end is left
    // out.
    for (const auto& r : g.secs)
      for (int64_t x = r.X + 6 * u; x + b.label->W <= r.X + r.W; x += 2048) pasteRGBA(canvas, *b.label, x, y);
  }
  endColumns(canvas, g.secs, u);
}

}  // namespace patterns
