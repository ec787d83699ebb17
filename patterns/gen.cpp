/*
 * Plans a pattern and renders any of its frames as packed RGB. planPatternGen settles length, LED
 * runs, badge and colour steps; prepare then does the costly drawing, leaving a still picture or
 * the state of a moving painter, and has to run before frames are asked for. For a frame, draw
 * takes the first that applies of still, painter, colour steps and moving test, frame blackens the
 * gaps, and out cuts a striped format into stacked rows. pngFit sends the same result to a PNG.
 * Painted kinds reuse the generator's one work canvas, so a generator draws one frame at a time.
 */
#include "patterns/gen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "media/preview.h"
#include "patterns/badge.h"
#include "patterns/maps.h"
#include "patterns/moving.h"
#include "patterns/slate.h"

namespace patterns {

namespace {

constexpr media::Colour kBlack{0, 0, 0};

// Also serves as an offset: pixels(w, y) is the index of the first pixel of row y. Widening before
// the product avoids overflow in int.
size_t pixels(int64_t w, int64_t h) { return static_cast<size_t>(w) * static_cast<size_t>(h); }

// Fills the LED runs and the blacked-out spans around them; zones that fail their
// check are ignored, so the whole width is one run.
void ledRuns(patternGen& g) {
  const auto& gaps = g.info.Gaps;
  if (!screens::hasGaps(g.w, gaps) || !screens::validGaps(g.w, gaps)) {
    g.secs = {{0, g.w}};
    return;
  }
  g.secs = screens::sections(g.w, gaps);
  // x is the end of the last run seen, so what lies between it and the next run is dark: in a
  // width of 100, runs 10 to 40 and 60 to 100 give dark spans of 10 at 0 and 20 at 40. This needs
  // the runs ordered from left to right.
  int64_t x = 0;
  for (const auto& s : g.secs) {
    if (s.X > x) g.dark.push_back({x, s.X - x});
    x = s.X + s.W;
  }
  if (x < g.w) g.dark.push_back({x, g.w - x});
}

void addSteps(patternGen& g, double secs, std::initializer_list<media::Colour> colours) {
  // Rounded once per field, so the fields of one call are equally long: 2.5 seconds at 29.97 is 75
  // frames.
  const int64_t n = std::llround(secs * g.fps);
  for (const auto& c : colours) g.steps.push_back({n, c});
}

std::vector<uint8_t> toRGB(const image& img) {
  std::vector<uint8_t> rgb(pixels(img.W, img.H) * 3);
  rgbaToRGB(img.Pix.data(), rgb.data(), pixels(img.W, img.H));
  return rgb;
}

// The local date now, for the slate.
std::tm today() {
  // localtime_r fills the caller's own struct, unlike localtime, whose shared buffer another
  // thread could overwrite.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

// Chooses the badge: a moving one in its lane where it fits (never on a slate), else
// the one the end card (or the slate's blocks) shows.
void planBadge(patternGen& g) {
  const std::string& k = g.p.Kind;
  if (g.p.NoBadge || k == "deadpixel" || k == "uniform") return;
  // A badge is limited to half the widest run, so it is sized by the LEDs and not by the full
  // width with its gaps.
  int64_t widest = 0;
  for (const auto& r : g.secs) widest = std::max(widest, r.W);
  if (auto lane = brandLane(g.w, g.h); lane && k != "slate") {
    if (auto moving = narrowBadge(badgeOfHeight(lane->height), widest / 2)) {
      // With no spot in the lane, control falls through to the fixed badge below.
      if (auto at = badgeSpot(moving, lane->top, g.secs)) {
        g.badge = std::move(moving);
        g.badgeAt = *at;
        g.hasBadge = true;
        return;
      }
    }
  }
  g.badge = fitBadge(g.h, widest / 2);
  // A slate stays false for now; prepare decides it once it knows whether the slate had room for
  // the badge.
  g.logoCard = g.badge && k != "slate";
}

// The colour fields of the kinds made of them; for "test", the moving test gets
// every frame the fields leave of the whole length, so the two add up exactly.
void planSteps(patternGen& g) {
  const std::string& k = g.p.Kind;
  if (k == "uniform") {
    addSteps(g, g.p.StepSecs, {{64, 64, 64}, {128, 128, 128}, {191, 191, 191}, {255, 255, 255}});
  } else if (k == "deadpixel") {
    addSteps(g, g.p.StepSecs, {{255, 255, 255}, {0, 0, 0}});
  } else if (k == "test") {
    int64_t fields = 0;
    if (g.p.ColourSecs > 0) {
      const int64_t n = std::llround(g.p.ColourSecs * g.fps);
      // A name missing from patternColours adds neither a step nor frames. The comma keeps both
      // actions under the if, so fields counts exactly the steps added.
      for (const auto& name : g.p.Colours)
        for (const auto& c : patternColours())
          if (c.name == name) g.steps.push_back({n, {c.r, c.g, c.b}}), fields += n;
    }
    g.unit = unitOf(g.w, g.h);
    // With 250 frames and two fields of 50, the moving test gets 150; fields longer than the whole
    // leave it 0.
    if (g.p.MoveSecs > 0) g.moveFrames = std::max<int64_t>(g.frames - fields, 0);
  }
}

}  // namespace

// The order matters: planBadge reads the runs that ledRuns fills, and planSteps needs the frame
// count set before it.
patternGen planPatternGen(int64_t w, int64_t h, double fps, double defaultLen, const Pattern& p, const genInfo& info) {
  patternGen g;
  g.w = w;
  g.h = h;
  g.fps = fps;
  g.p = p;
  g.info = info;
  g.label = info.Screen;
  g.frames = std::llround(secs(p, defaultLen) * fps);
  ledRuns(g);
  planBadge(g);
  planSteps(g);
  return g;
}

void patternGen::prepare() {
  // A second call does nothing, so the pictures and painter state are built once.
  if (prepared) return;
  prepared = true;
  const std::string& k = p.Kind;
  if (k == "grey") {
    still = toRGB(greyRamps(w, h, secs));
  } else if (k == "grid") {
    if (!info.Cabs.empty()) {
      // Cells come from the real cabinet layout when the screen has one; otherwise a null pointer
      // leaves seamGrid with just the module and cabinet sizes.
      const auto cells = screens::layoutCells(screens::placeCabs(w, h, info.Cabs, info.CabRows, secs));
      still = toRGB(seamGrid(w, h, p.ModuleW, p.ModuleH, p.CabW, p.CabH, secs, &cells));
    } else {
      still = toRGB(seamGrid(w, h, p.ModuleW, p.ModuleH, p.CabW, p.CabH, secs, nullptr));
    }
  } else if (k == "modules") {
    still = toRGB(info.Cabs.empty() ? moduleMap(w, h, p.ModuleW, p.ModuleH, p.CabW, p.CabH, label, secs)
                                    : layoutMap(w, h, info.Cabs, info.CabRows, label, secs));
  } else if (k == "slate") {
    // The date is the day the file is made.
    auto slate = venueSlate(w, h, secs, badge, today(), fps, double(frames) / fps, info);
    still = toRGB(slate.still);
    // The end card shows the badge only when the slate could not place it.
    logoCard = badge && !slate.badgePlaced;
  } else if (k == "sync") {
    work = blankImage(w, h);
    sync = newSyncDraw(w, roomAbove(), p.TCStart, secs, fps);
    // Captures nothing and takes the generator as an argument, so it still works after the
    // generator is copied or moved, as when it is returned by value.
    paint = [](const patternGen& g, int64_t n, image& canvas) { paintSync(g, g.sync, n, canvas); };
  } else if (k == "motion") {
    work = blankImage(w, h);
    motion = newMotionBands(w, h, roomAbove(), secs);
    paint = [](const patternGen& g, int64_t n, image& canvas) { paintMotion(g, g.motion, n, canvas); };
  } else if (k == "test" && moveFrames > 0) {
    setUpMoving(*this);
  }
}

patternGen newPatternGenInfo(int64_t w, int64_t h, double fps, double defaultLen, const Pattern& p,
                             const genInfo& info) {
  patternGen g = planPatternGen(w, h, fps, defaultLen, p, info);
  g.prepare();
  return g;
}

// Shows the part of the badge that falls on LEDs, run by run, so one crossing a gap appears on
// both sides of it with its middle hidden. Above and below, only the picture's edges clip it.
void patternGen::pasteLogo(uint8_t* rgb, point at) const {
  if (!badge) return;
  const int64_t u = unitOf(w, h);
  const int64_t y0 = std::max<int64_t>(at.y, 0), y1 = std::min<int64_t>(at.y + badge->H, h);
  for (const auto& run : secs) {
    // At most a quarter of the run on either side, so a narrow run keeps at least half its width:
    // with u = 2, a run of 400 has a margin of 8 and a run of 20 has 5.
    const int64_t margin = std::min(run.W / 4, 4 * u);
    const int64_t x0 = std::max(at.x, run.X + margin), x1 = std::min(at.x + badge->W, run.X + run.W - margin);
    if (x0 >= x1) continue;
    for (int64_t y = y0; y < y1; ++y)
      rgbaToRGB(badge->Pix.data() + (pixels(badge->W, y - at.y) + (x0 - at.x)) * 4, rgb + (pixels(w, y) + x0) * 3,
                static_cast<size_t>(x1 - x0));
  }
}

void patternGen::card(int64_t n, uint8_t* rgb) const {
  if (!logoCard || !badge) return;
  // The card lasts two seconds or a fifth of the file, whichever is shorter, and at least one
  // frame: 100 frames at 25 give 20, so it covers frames 80 to 99.
  const int64_t c = std::max<int64_t>(1, std::min<int64_t>(frames / 5, std::llround(2 * fps)));
  if (n < frames - c) return;
  std::memset(rgb, 0, pixels(w, h) * 3);
  pasteIntoRGB(rgb, w, h, *badge, (w - badge->W) / 2, (h - badge->H) / 2);
}

void patternGen::draw(int64_t n, uint8_t* rgb) const {
  if (still) {
    // Starts from a fresh copy, because the badge, card and bar are drawn over it and must not
    // stay in the stored picture.
    std::memcpy(rgb, still->data(), still->size());
    if (p.Kind != "slate")
      for (const auto& at : logoSpots(n)) pasteLogo(rgb, at);
    card(n, rgb);
    if (p.Kind == "slate") {
      // The progress bar, over the end card too.
      const int64_t u = unitOf(w, h);
      // Counting n + 1 makes the bar full on the last frame: at width 200 with 50 frames, frame 24
      // fills 100 pixels.
      const int64_t done = std::clamp<int64_t>(w * (n + 1) / std::max<int64_t>(frames, 1), 0, w);
      const int64_t top = std::max<int64_t>(h - 2 * u, 0);
      uint8_t* row = rgb + pixels(w, top) * 3;
      fillRGB(row, static_cast<size_t>(done), {40, 200, 240});
      fillRGB(row + done * 3, static_cast<size_t>(w - done), {40, 40, 40});
      // The bar's top row is built once and copied down to the bottom edge.
      for (int64_t y = top + 1; y < h; ++y) std::memcpy(rgb + pixels(w, y) * 3, row, pixels(w, 1) * 3);
    }
    return;
  }
  if (paint) {
    paint(*this, n, work);
    rgbaToRGB(work.Pix.data(), rgb, pixels(w, h));
    card(n, rgb);
    return;
  }
  // Becomes the frame within the current step: with steps of 75, frame 100 is frame 25 of the
  // second. Outside "test" the last step holds however far n runs; in "test" what remains is the
  // moving test's own frame number.
  int64_t m = n;
  for (size_t i = 0; i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    if (steps[i].n > m || (last && p.Kind != "test")) {
      fillRGB(rgb, pixels(w, h), steps[i].c);
      return;
    }
    m -= steps[i].n;
  }
  if (p.Kind != "test" || moveFrames == 0) {
    // Frames past the fields with no moving test keep the last colour.
    fillRGB(rgb, pixels(w, h), steps.empty() ? kBlack : steps.back().c);
    return;
  }
  // The moving test at frame m: its bands, the badge's copies, its top layer, the end card.
  moving(*this, m, rgb);
  // The badge and the card go by n, the frame in the whole file, while the moving layers go by m,
  // which starts at 0 after the colour fields.
  for (const auto& at : logoSpots(n)) pasteLogo(rgb, at);
  movingTop(*this, m, rgb);
  card(n, rgb);
}

void patternGen::frame(int64_t n, std::vector<uint8_t>& rgb) const {
  rgb.resize(pixels(w, h) * 3);
  draw(n, rgb.data());
  // Done after draw, so whatever was painted across a gap, the end card and progress bar included,
  // goes black there.
  if (dark.empty()) return;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* row = rgb.data() + pixels(w, y) * 3;
    for (const auto& s : dark) std::memset(row + s.X * 3, 0, static_cast<size_t>(s.W) * 3);
  }
}

screens::Size patternGen::outSize() const {
  if (!stripe || stripe->Row <= 0) return {w, h};
  const int64_t R = stripe->Row;
  // Rounds the number of rows up, so a width of 700 in rows of 300 makes 3, the last partly
  // filled.
  return {R, h * ((w + R - 1) / R)};
}

// The result refers to one of the caller's two buffers, which must outlive it and are overwritten
// by the next call with them.
const std::vector<uint8_t>& patternGen::out(int64_t n, std::vector<uint8_t>& frameBuf,
                                            std::vector<uint8_t>& outBuf) const {
  frame(n, frameBuf);
  if (!stripe || stripe->Row <= 0) return frameBuf;
  const int64_t R = stripe->Row;
  const screens::Size size = outSize();
  outBuf.resize(pixels(size.W, size.H) * 3);
  for (int64_t d = 0; d * R < w; ++d) {
    const int64_t x0 = d * R, cols = std::min(w, x0 + R) - x0;
    for (int64_t y = 0; y < h; ++y) {
      uint8_t* dst = outBuf.data() + pixels(R, y + h * d) * 3;
      std::memcpy(dst, frameBuf.data() + (pixels(w, y) + x0) * 3, static_cast<size_t>(cols) * 3);
      // The short last row is padded with black explicitly, since outBuf may still hold bytes from
      // an earlier use.
      if (cols < R) std::memset(dst + cols * 3, 0, static_cast<size_t>(R - cols) * 3);
    }
  }
  return outBuf;
}

core::Result<std::string> patternGen::pngFit(int64_t n, int64_t largest) const {
  std::vector<uint8_t> frameBuf, outBuf;
  const std::vector<uint8_t>& pic = out(n, frameBuf, outBuf);
  screens::Size size = outSize();
  std::vector<uint8_t> shown;
  const int64_t M = std::max(size.W, size.H);
  if (largest > 0 && largest < M) {
    // Scales by the longer side, so 1920 × 1080 with largest 640 becomes 640 × 360. The floor of 1
    // keeps a thin ribbon from vanishing: 3000 × 10 at 200 would round down to a height of 0.
    const int64_t w2 = std::max<int64_t>(1, largest * size.W / M), h2 = std::max<int64_t>(1, largest * size.H / M);
    shown = media::shrinkRGB(pic, size.W, size.H, w2, h2);
    size = {w2, h2};
  }
  // An empty shown means no shrinking took place: largest was 0 or less, or the picture was
  // already small enough.
  const std::vector<uint8_t>& rgb = shown.empty() ? pic : shown;
  std::vector<uint8_t> rgba(pixels(size.W, size.H) * 4);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgba[i] = rgb[j];
    rgba[i + 1] = rgb[j + 1];
    rgba[i + 2] = rgb[j + 2];
    rgba[i + 3] = 255;
  }
  return media::encodePNG(rgba.data(), static_cast<int>(size.W), static_cast<int>(size.H));
}

}  // namespace patterns
