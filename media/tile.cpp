/*
 * Plans how copies of a source fill an output and writes the plan as ffmpeg filter graph text.
 * PlanLayout does the arithmetic for one width; tileGraph plans each requested width, builds one
 * strip long enough for the largest and cuts each piece from it. FilterGraph sits on top: it
 * splits the output at its blackout zones, asks tileGraph for the content, pads the pieces with
 * black and joins them. The labels made in one step are read by the next, so their names must stay
 * in step between these functions.
 */
#include "media/tile.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "screens/gap_layout.h"
#include "screens/gaps.h"

namespace media {

using screens::FitMode;

namespace {

constexpr std::string_view kScaleFlags = "accurate_rnd+full_chroma_int+full_chroma_inp";

// The scale step both chain builders start with: BT.601 limited range, square pixels.
// The graph works in 4:4:4, where crop, pad and hstack place every column exactly
// (4:2:0 rounds positions and widths to even); each branch converts at its end.
std::string scaleStep(int64_t w, int64_t h, const screens::Options& opt) {
  std::string s =
      fmt::format("[0:v]scale={}:{}:flags=lanczos+{}:out_color_matrix=bt601:out_range=tv,format=yuv444p,setsar=1", w, h,
                  kScaleFlags);
  if (opt.FPS > 0) s += ",fps=" + fmtFPS(opt.FPS);
  return s;
}

// True when the picture should run on across blackout zones instead of being laid out afresh in
// each section.
bool continuous(const screens::Options& opt) {
  return opt.Content == screens::ContentKind::Scrolling || opt.Fit == screens::FitMode::Wrap;
}

}  // namespace

core::json::Value toJSON(const Layout& l) {
  return core::json::Writer()
      .put("tileW", l.TileW)
      .put("tiles", l.Tiles)
      .put("offset", l.Offset)
      .put("gapEnd", l.GapEnd)
      .omitEmpty("stretch", l.Stretch)
      .done();
}

Layout PlanLayout(const VideoInfo& src, const screens::Size& out, const screens::Options& opt) {
  const int64_t w = out.W;
  if (opt.Fit == FitMode::Asis) return {.TileW = w, .Tiles = 1};
  const int64_t tw = TileWidth(src, out.H);
  const double q = double(w) / double(tw);
  if (opt.Fit == FitMode::Wrap) {
    // Rounds to the nearest count, at least one: 1000 / 142 = 7.04 gives 7 copies stretched by
    // 1000 / 994, and 50 / 142 rounds to 0 but still uses one.
    int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::round(q)));
    return {.TileW = tw, .Tiles = n, .Stretch = double(w) / double(tw * n)};
  }
  // Rounds up, so the last copy may be cut: 7.04 gives 8.
  if (opt.Fit == FitMode::Cut) return {.TileW = tw, .Tiles = static_cast<int64_t>(std::ceil(q))};
  const int64_t n = w / tw;
  // Narrower than one copy: the negative offset centres the crop. Width 100 gives -21; 101 gives
  // -20, as division truncates towards zero.
  if (n == 0) return {.TileW = tw, .Tiles = 1, .Offset = (w - tw) / 2};
  const int64_t r = w - n * tw;
  // For an odd remainder the extra column goes to the right.
  return {.TileW = tw, .Tiles = n, .Offset = r / 2, .GapEnd = r - r / 2};
}

screens::Fit ResolveMode(const VideoInfo& src, const screens::Size& out, const screens::Options& opt) {
  // A Fit that is none of the modes, such as "auto", falls through to the choice by width.
  for (FitMode mode : {FitMode::Cut, FitMode::Asis, FitMode::Wrap, FitMode::Smart, FitMode::Center})
    if (opt.Fit == mode) return opt.Fit;
  const int64_t tw = TileWidth(src, out.H);
  // With 142-pixel tiles, 200 or 100 gives "smart", while 142 and anything from 284 up don't. One
  // such section decides for the whole output.
  for (int64_t w : screens::layoutWidths(out, opt))
    if (w != tw && w < 2 * tw) return FitMode::Smart;
  return FitMode::Center;
}

std::string asIsGraph(const screens::Size& out, const screens::Options& opt) { return scaleStep(out.W, out.H, opt); }

std::string tileGraph(const VideoInfo& src, int64_t h, const std::vector<int64_t>& widths,
                      const screens::Options& opt) {
  std::vector<Layout> plans;
  int64_t most = 1;
  for (int64_t w : widths) {
    plans.push_back(PlanLayout(src, {w, h}, opt));
    const int64_t tw = plans.back().TileW;
    // The strip must serve the widest need; "cut" counts its partly shown last copy too.
    most = std::max(most, opt.Fit == FitMode::Cut ? (w + tw - 1) / tw : plans.back().Tiles);
  }
  // Tile width depends only on the source and the height, so the first plan's value holds for them
  // all.
  const int64_t tw = plans.empty() ? TileWidth(src, h) : plans[0].TileW;

  std::string g = scaleStep(tw, h, opt) + "[s0]";
  int k = 0;
  // Each round joins the strip to itself, so 7 copies take 3 rounds (2, 4, 8) instead of 6 joins.
  // The surplus is cropped off below.
  for (int64_t strip = 1; strip < most; strip *= 2) {
    ++k;
    g += fmt::format(";[s{0}]split[a{1}][b{1}];[a{1}][b{1}]hstack=inputs=2[s{1}]", k - 1, k);
  }
  const std::string strip = fmt::format("s{}", k);
  const size_t m = widths.size();
  // A labelled filter output can be read only once, so several widths need a split.
  if (m > 1) {
    g += fmt::format(";[{}]split={}", strip, m);
    for (size_t j = 0; j < m; ++j) g += fmt::format("[u{}]", j);
  }
  for (size_t j = 0; j < m; ++j) {
    const int64_t w = widths[j];
    const Layout& p = plans[j];
    // Width of the whole copies, without side bars or stretching.
    const int64_t e = tw * p.Tiles;
    g += fmt::format(";[{}]", m > 1 ? fmt::format("u{}", j) : strip);
    if (opt.Fit == FitMode::Wrap) {
      g += fmt::format("crop={}:{}:0:0", e, h);
      if (w != e) g += fmt::format(",scale={}:{}:flags=lanczos+{}", w, h, kScaleFlags);
    } else if (opt.Fit == FitMode::Cut) {
      g += fmt::format("crop={}:{}:0:0", w, h);
    } else if (p.Offset < 0) {
      g += fmt::format("crop={}:{}:{}:0", w, h, -p.Offset);  // the middle of the one tile
    } else {
      g += fmt::format("crop={}:{}:0:0", e, h);
      if (w > e) {
        g += fmt::format(",pad={}:{}:{}:0:color=0x{}", w, h, p.Offset, bgHex(opt.Background));
        // Smears the picture's edge columns over the bars that pad has just added; the right bar
        // takes whatever columns remain.
        if (opt.EdgePad) g += fmt::format(",fillborders=left={}:right={}:mode=smear", p.Offset, w - e - p.Offset);
      }
    }
    if (m > 1) g += fmt::format("[t{}]", j);
  }
  return g;
}

std::string FilterGraph(const VideoInfo& src, const screens::Size& out, const screens::Options& opt) {
  if (opt.Fit == FitMode::Asis) return asIsGraph(out, opt) + "[pre]";
  if (!screens::hasGaps(out.W, opt.Gaps)) return tileGraph(src, out.H, {out.W}, opt) + "[pre]";

  const auto secs = screens::sections(out.W, opt.Gaps);
  const size_t n = secs.size();
  // Each padded piece covers its section and the zone after it; the first also the zone before.
  auto padded = [&](size_t i) {
    // With a zone at 400 to 500 in 1000, both pieces are 500 wide: section 0 plus the zone, then
    // section 500. The widths must add up to out.W. A zone at 0 to 100 gives one piece of 1000
    // with its content at column 100.
    int64_t end = i + 1 < n ? secs[i + 1].X : out.W;
    return i == 0 ? std::pair{end, secs[0].X} : std::pair{end - secs[i].X, int64_t(0)};
  };
  std::string g;
  if (continuous(opt)) {
    // The content is laid out once over the sections' summed width, as if the zones weren't there.
    int64_t total = 0;
    for (const auto& s : secs) total += s.W;
    g = tileGraph(src, out.H, {total}, opt) + "[run]";
    if (n > 1) {
      g += fmt::format(";[run]split={}", n);
      for (size_t i = 0; i < n; ++i) g += fmt::format("[r{}]", i);
    }
    // Columns of the run already used; it advances by section width only, so no content is lost
    // behind a zone.
    int64_t before = 0;
    for (size_t i = 0; i < n; ++i) {
      auto [p, l] = padded(i);
      g += fmt::format(";[{}]crop={}:{}:{}:0,pad={}:{}:{}:0:color=black[c{}]", n == 1 ? "run" : fmt::format("r{}", i),
                       secs[i].W, out.H, before, p, out.H, l, i);
      before += secs[i].W;
    }
  } else {
    std::vector<int64_t> widths;
    for (const auto& s : secs) widths.push_back(s.W);
    g = tileGraph(src, out.H, widths, opt);
    // tileGraph leaves a single chain unlabelled, and the loop below reads "[t0]".
    if (n == 1) g += "[t0]";
    for (size_t i = 0; i < n; ++i) {
      auto [p, l] = padded(i);
      g += fmt::format(";[t{}]pad={}:{}:{}:0:color=black[c{}]", i, p, out.H, l, i);
    }
  }
  // hstack needs at least two inputs, so a single piece is only relabelled through null.
  if (n == 1) return g + ";[c0]null[pre]";
  g += ";";
  for (size_t i = 0; i < n; ++i) g += fmt::format("[c{}]", i);
  return g + fmt::format("hstack=inputs={}[pre]", n);
}

// Drops one leading "#" and checks each character, so only hex digits get into the graph text.
std::string bgHex(std::string_view colour) {
  std::string_view s = core::jsTrim(colour);
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) return "000000";
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace media
