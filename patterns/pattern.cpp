/*
 * Holds the rules for a pattern's settings: turning them into JSON and back, checking them, and
 * deriving the length and file name. norm returns a corrected copy or an error, and secs counts on
 * that work, since it multiplies the kept colours and has no default of its own for StepSecs. The
 * kind strings tie the parts together: norm, secs and patternFileName branch on literals that
 * patternKinds also lists, so adding or renaming a kind means going through them all.
 */
#include "patterns/pattern.h"

#include <fmt/format.h>

#include "core/text.h"
#include "media/ltc.h"

namespace patterns {

// The keys must match those in fromJSON letter for letter, or a setting written here would not be
// read back.
core::json::Value toJSON(const Pattern& p) {
  return core::json::Writer()
      .put("kind", p.Kind)
      .put("colours", p.Colours)
      .put("colourSecs", p.ColourSecs)
      .put("moveSecs", p.MoveSecs)
      .put("moduleW", p.ModuleW)
      .put("moduleH", p.ModuleH)
      .put("cabW", p.CabW)
      .put("cabH", p.CabH)
      .put("mapSecs", p.MapSecs)
      .put("stepSecs", p.StepSecs)
      .put("tcStart", p.TCStart)
      .put("noBadge", p.NoBadge)
      .done();
}

// Takes the values as they come; ranges and kinds are left to norm.
void fromJSON(const core::json::Reader& r, Pattern& p) {
  r("kind", p.Kind);
  r("colours", p.Colours);
  r("colourSecs", p.ColourSecs);
  r("moveSecs", p.MoveSecs);
  r("moduleW", p.ModuleW);
  r("moduleH", p.ModuleH);
  r("cabW", p.CabW);
  r("cabH", p.CabH);
  r("mapSecs", p.MapSecs);
  r("stepSecs", p.StepSecs);
  r("tcStart", p.TCStart);
  r("noBadge", p.NoBadge);
}

const std::array<patternKind, 9>& patternKinds() {
  static constexpr std::array<patternKind, 9> kinds{{
      {"test", "Test pattern", "Colour + moving test"},
      {"modules", "Module map", "Module and cabinet map"},
      {"deadpixel", "Dead pixel check", "Dead pixel check"},
      {"grey", "Grey steps and ramps", "Grey steps and ramps"},
      {"grid", "Alignment grid", "Seam and alignment grid"},
      {"sync", "Sync test", "Sync and frame-drop test"},
      {"uniform", "Uniformity check", "Brightness uniformity"},
      {"motion", "Fast motion test", "Fast motion test"},
      {"slate", "Venue slate", "Venue info slate"},
  }};
  return kinds;
}

// Matches exactly, so an empty kind gives nullptr although norm reads it as "test". The pointer
// leads into a static table and stays valid.
const patternKind* findKind(std::string_view kind) {
  for (const auto& k : patternKinds())
    if (k.kind == kind) return &k;
  return nullptr;
}

const std::array<patternColour, 4>& patternColours() {
  static constexpr std::array<patternColour, 4> colours{{
      {"red", 255, 0, 0},
      {"green", 0, 255, 0},
      {"blue", 0, 0, 255},
      {"white", 255, 255, 255},
  }};
  return colours;
}

namespace {

// Written so that NaN counts as outside.
bool within(double x, double lo, double hi) { return x >= lo && x <= hi; }
bool within(int64_t x, int64_t lo, int64_t hi) { return x >= lo && x <= hi; }

// 0 passes, and secs then falls back to the screen's own length.
core::Result<> checkMapSecs(const Pattern& p) {
  if (!within(p.MapSecs, 0, 600)) return core::fail("the test pattern can be up to 600 seconds long");
  return {};
}

}  // namespace

core::Result<Pattern> norm(const Pattern& in) {
  Pattern p = in;
  const std::string& k = p.Kind;
  if (k.empty() || k == "test") {
    p.Kind = "test";
    if (!within(p.ColourSecs, 0, 120) || !within(p.MoveSecs, 0, 600))
      return core::fail("each colour can be up to 120 seconds and the moving test up to 600");
    std::vector<std::string> kept;
    // Looping over the table outside and the input inside puts the colours in table order, drops
    // unknown names and, through the break, keeps a repeated one once: {"blue", "red", "red"}
    // becomes {"red", "blue"}.
    for (const auto& c : patternColours()) {
      for (const auto& name : in.Colours) {
        if (core::equalFold(name, c.name)) {
          kept.emplace_back(c.name);
          break;
        }
      }
    }
    p.Colours = std::move(kept);
    // Colours without time, or time without colours, show nothing, so both are cleared together
    // and only the moving test remains.
    if (p.Colours.empty() || p.ColourSecs == 0) {
      p.Colours.clear();
      p.ColourSecs = 0;
    }
    if (p.ColourSecs == 0 && p.MoveSecs == 0) return core::fail("tick a colour or give the moving test some seconds");
  } else if (k == "grey" || k == "sync" || k == "slate" || k == "motion") {
    if (auto ok = checkMapSecs(p); !ok) return std::unexpected(ok.error());
    if (k == "sync") {
      // Only tests the start timecode; the text stays in p as entered.
      if (auto tc = media::parseTimecode(p.TCStart); !tc) return std::unexpected(tc.error());
    }
  } else if (k == "modules" || k == "grid") {
    if (!within(p.ModuleW, 1, 4096) || !within(p.ModuleH, 1, 4096))
      return core::fail("enter the LED module’s width and height in pixels");
    // 0 × 0 means no cabinets. 4 × 0 is refused, because one zero alone makes the two comparisons
    // differ.
    if (!within(p.CabW, 0, 64) || !within(p.CabH, 0, 64) || ((p.CabW == 0) != (p.CabH == 0)))
      return core::fail("enter how many modules across and down make one cabinet, or leave both empty");
    if (auto ok = checkMapSecs(p); !ok) return std::unexpected(ok.error());
  } else if (k == "deadpixel" || k == "uniform") {
    // 0 stands for the default, so it is replaced before the range check, which then stops
    // negative values and NaN.
    if (p.StepSecs == 0) p.StepSecs = 5;
    if (!within(p.StepSecs, 0, 120)) return core::fail("each field can be up to 120 seconds");
  } else {
    return core::failf("unknown test pattern {}", core::goQuote(k));
  }
  return p;
}

// Expects a pattern that went through norm. Three colours of 0.5 seconds and a MoveSecs of 1 give
// 2.5; with the default step of 5, "deadpixel" lasts 10 and "uniform" 20.
double secs(const Pattern& p, double screenLen) {
  const std::string& k = p.Kind;
  if (k == "test" || k.empty()) return static_cast<double>(p.Colours.size()) * p.ColourSecs + p.MoveSecs;
  if (k == "deadpixel") return 2 * p.StepSecs;
  if (k == "uniform") return 4 * p.StepSecs;
  return p.MapSecs > 0 ? p.MapSecs : screenLen;
}

// An unknown or empty kind is named "Test pattern". For 80 × 80 modules in cabinets of 4 × 1 the
// name ends in " 80x80 cab 4x1"; without cabinets it stops after the module size.
std::string patternFileName(const Pattern& p) {
  const patternKind* kind = findKind(p.Kind);
  std::string title(kind ? kind->shortTitle : "Test pattern");
  if (p.Kind == "modules" || p.Kind == "grid") {
    title += fmt::format(" {}x{}", p.ModuleW, p.ModuleH);
    if (p.CabW > 0 && p.CabH > 0) title += fmt::format(" cab {}x{}", p.CabW, p.CabH);
  }
  return title;
}

}  // namespace patterns
