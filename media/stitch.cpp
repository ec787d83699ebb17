/*
 * Turns tile videos into one long strip and folds it into rows stacked in a single picture.
 * planStitches groups tiles by the stem from stitchStem and matches their sizes to a venue's
 * definitions. makeStitch then builds one ffmpeg run around stitchGraph, which lays the tiles out
 * as placements says. Tile file i, entry i of def.Tiles and the graph input "[i:v]" must stay the
 * same tile, so the order of the tiles carries through the whole path.
 */
#include "media/stitch.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "core/regex.h"
#include "core/text.h"
#include "media/encode.h"
#include "media/madewith.h"
#include "media/probe.h"

namespace media {

namespace {

std::string trimmed(std::string_view s) { return std::string(core::jsTrim(s)); }

// Returns the pad colour for a "#RRGGBB" text: "0x" and its six digits as written,
// else black (so no other text reaches the graph).
std::string padColour(const std::string& colour) {
  std::string_view c = colour;
  if (!c.empty() && c[0] == '#') c.remove_prefix(1);
  // Exactly six hex digits pass, so a quote, comma or semicolon can't end the pad filter early and
  // change the graph.
  if (c.size() != 6 ||
      !std::all_of(c.begin(), c.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); }))
    return "black";
  return "0x" + std::string(c);
}

}  // namespace

std::string stitchStem(const std::string& path) {
  // Anchored at the end: in "Goal_3122x108_HAP" the size stays, because more text follows it.
  static const core::Regex size(R"((?i)[ _-]*\d{2,5}\s*[x×]\s*\d{2,5}$)");
  // A word counts only with a separator before it, so a name that is just "Field" stays whole. The
  // outer + takes several words in one match, such as " parapet 1".
  static const core::Regex words(
      R"((?i)([ _-]+(field|parapet|tile|tiled|scrolling|scroll|static|still|non|nonscrolling|360|ig|oog|[ab12]))+$)");
  std::filesystem::path p(path);
  std::string name = p.filename().string();
  std::string ext = p.extension().string();
  name.resize(name.size() - ext.size());
  // The size has to go first, since the qualifier words stand before it and the word pattern
  // matches only at the end.
  re2::RE2::Replace(&name, size.re(), "");
  std::string first = trimmed(name);
  std::string second = first;
  re2::RE2::Replace(&second, words.re(), "");
  second = trimmed(second);
  // Falls back to the name with its words when removing them leaves nothing, as for "_Field".
  return second.empty() ? first : second;
}

std::vector<stitchPlan> planStitches(const std::string& venue, const std::vector<stitchTile>& tiles) {
  const auto& defs = screens::fullLengthTable(venue);
  if (defs.empty()) return {};
  // Sources by lower-case stem in order of first appearance; per size its first tile.
  std::vector<std::string> order;
  // The map sorts its keys, so order keeps the sequence in which the sources were first seen.
  std::map<std::string, std::map<std::pair<int64_t, int64_t>, int>> groups;
  for (size_t i = 0; i < tiles.size(); ++i) {
    std::string key = core::unicodeLower(stitchStem(tiles[i].Path));
    auto [it, fresh] = groups.try_emplace(key);
    if (fresh) order.push_back(key);
    // try_emplace leaves an existing entry alone, so a later tile of the same stem and size is
    // ignored.
    it->second.try_emplace({tiles[i].Size.W, tiles[i].Size.H}, static_cast<int>(i));
  }
  std::vector<stitchPlan> plans;
  for (const std::string& key : order) {
    const auto& bySize = groups[key];
    for (const screens::fullLength& def : defs) {
      stitchPlan plan{def, "", {}};
      for (const screens::Size& s : def.Tiles) {
        auto it = bySize.find({s.W, s.H});
        // Stopping at the first missing size leaves plan.Tiles short, which the count check below
        // turns into a skipped definition.
        if (it == bySize.end()) break;
        plan.Tiles.push_back(it->second);
      }
      // The empty check also drops a definition without tiles, which would pass the count check
      // and then break the Tiles[0] access below.
      if (plan.Tiles.size() != def.Tiles.size() || plan.Tiles.empty()) continue;
      // Taken from the path again because the group key is lower case; the file name keeps the
      // spelling of the definition's first tile.
      plan.Stem = stitchStem(tiles[plan.Tiles[0]].Path);
      plans.push_back(std::move(plan));
    }
  }
  return plans;
}

std::string stitchName(const std::string& folder, const stitchPlan& plan) {
  const auto& d = plan.Def;
  std::string name = fmt::format("{}{}_STRIPED_{}x{}", plan.Stem, d.Suffix, d.Row, d.H * d.Rows());
  return (std::filesystem::path(folder) / name).string();
}

// Repeats the tiles in turn until the next one no longer fits. With Whole set, the rest stays free
// and the run is centred: four 120 px tiles in 500 leave 20, so all move by 10. Without it, a last
// piece is cut to fill the width.
std::vector<placement> placements(const screens::fullLength& def) {
  std::vector<placement> out;
  const int n = static_cast<int>(def.Tiles.size());
  int64_t x = 0;
  for (int i = 0; n > 0; i = (i + 1) % n) {
    const int64_t tw = def.Tiles[i].W;
    // A tile without width would never advance x, and the loop would not end.
    if (tw <= 0) break;
    if (x + tw <= def.W) {
      out.push_back({i, x, tw});
      x += tw;
      continue;
    }
    if (!def.Whole && x < def.W) out.push_back({i, x, def.W - x});
    if (def.Whole && !out.empty()) {
      const int64_t move = (def.W - x) / 2;
      for (placement& p : out) p.x += move;
    }
    break;
  }
  return out;
}

std::string stitchGraph(const std::string& colour, double fps, const screens::fullLength& def) {
  const std::vector<placement> ps = placements(def);
  const int64_t h = def.H;
  const std::string pad = padColour(colour);
  std::vector<std::string> chains;

  // A filter label can be read only once, so a tile placed several times needs a split with one
  // output per use.
  std::vector<int> uses(def.Tiles.size(), 0);
  for (const placement& p : ps) ++uses[p.tile];
  for (size_t i = 0; i < def.Tiles.size(); ++i) {
    // 4:4:4 so that pads and crops keep odd columns; each file's branch converts.
    std::string c = fmt::format("[{}:v]fps={},setsar=1,format=yuv444p", i, fmtFPS(fps));
    if (uses[i] >= 2) c += fmt::format(",split={}", uses[i]);
    for (int j = 0; j < uses[i]; ++j) c += fmt::format("[t{}_{}]", i, j);
    chains.push_back(std::move(c));
  }

  std::vector<int> taken(def.Tiles.size(), 0);
  std::string labels;
  for (size_t j = 0; j < ps.size(); ++j) {
    const placement& p = ps[j];
    std::string label = fmt::format("[t{}_{}]", p.tile, taken[p.tile]++);
    // Only a piece cut by placements is narrower than its tile; it keeps the tile's left columns.
    if (p.w < def.Tiles[p.tile].W) {
      chains.push_back(fmt::format("{}crop={}:{}:0:0[c{}]", label, p.w, h, j));
      label = fmt::format("[c{}]", j);
    }
    labels += label;
  }

  std::string strip = labels;
  // hstack needs at least two inputs, so a single piece goes on under its own label.
  if (ps.size() > 1) {
    chains.push_back(fmt::format("{}hstack=inputs={}[strip]", labels, ps.size()));
    strip = "[strip]";
  }
  const int64_t x0 = ps.empty() ? 0 : ps.front().x;
  const int64_t covered = ps.empty() ? 0 : ps.back().x + ps.back().w - x0;
  // Pads both sides in one step: the strip sits at x0 and the colour fills the rest. The null
  // filter in the other case only renames the label, so that the folding below can start from
  // "[full]" either way.
  if (covered < def.W) chains.push_back(fmt::format("{}pad={}:{}:{}:0:color={}[full]", strip, def.W, h, x0, pad));
  else chains.push_back(strip + "null[full]");

  const int64_t rows = def.Rows();
  if (rows <= 1) {
    chains.push_back("[full]null[v]");
  } else {
    std::string split = fmt::format("[full]split={}", rows);
    std::string stack;
    for (int64_t l = 0; l < rows; ++l) split += fmt::format("[r{}]", l);
    chains.push_back(std::move(split));
    for (int64_t l = 0; l < rows; ++l) {
      // The last row takes what is left: 500 wide in rows of 200 gives 200, 200 and 100.
      const int64_t f = std::min(def.W - def.Row * l, def.Row);
      std::string c = fmt::format("[r{}]crop={}:{}:{}:0", l, f, h, def.Row * l);
      // vstack needs equal widths, so a short row is filled up on the right.
      if (f < def.Row) c += fmt::format(",pad={}:{}:0:0:color={}", def.Row, h, pad);
      c += fmt::format("[s{}]", l);
      chains.push_back(std::move(c));
      stack += fmt::format("[s{}]", l);
    }
    chains.push_back(fmt::format("{}vstack=inputs={}[v]", stack, rows));
  }
  // The text must end with exactly "[v]", because makeStitch cuts off its last three characters.
  return fmt::format("{}", fmt::join(chains, ";"));
}

double stitchBitrate(int64_t w, int64_t h, const screens::Options& o) {
  const double b = o.BitrateMbps > 0 ? o.BitrateMbps : 10;
  // A 13408 × 80 picture gets exactly b and larger ones grow in proportion: 14868 × 324 at 10
  // gives about 44.9. The outer max comes last, so a chosen rate of 60 stays above the cap of 50.
  return std::max(b, std::min(50.0, static_cast<double>(w) * static_cast<double>(h) * b / 1072640.0));
}

core::Result<> makeStitch(std::stop_token stop, const std::string& ffmpeg, const std::vector<std::string>& tiles,
                          const ProgressFunc& progress, double fps, const screens::fullLength& def,
                          screens::Options opt, const screens::Outputs& files) {
  opt.BitrateMbps = stitchBitrate(def.Row, def.H * def.Rows(), opt);
  // The tiles loop without end, so the run needs a length of its own.
  if (opt.Duration <= 0) opt.Duration = 30;

  std::vector<std::pair<std::string_view, std::string>> outs;
  if (!files.H264.empty()) outs.emplace_back("h264", files.H264);
  if (!files.HAP.empty()) outs.emplace_back("hap", files.HAP);
  if (!files.ProRes.empty()) outs.emplace_back("prores", files.ProRes);
  // The MP4 doesn't count as a type here, since it is copied from the H.264 file and not encoded.
  if (outs.empty()) return core::fail("no file types to make");

  std::vector<std::string> args{"-hide_banner", "-nostdin", "-y", "-progress", "pipe:1", "-nostats"};
  for (const std::string& t : tiles) args.insert(args.end(), {"-stream_loop", "-1", "-i", ffmpegInput(t)});
  std::string graph = stitchGraph(opt.Background, fps, def);
  // Without its label the last chain stays open, so the format or split steps can be joined on
  // with a comma.
  graph.resize(graph.size() - 3);  // the final "[v]"
  std::vector<std::string> labels;
  if (outs.size() == 1) {
    graph += "," + branchFormat(outs[0].first) + "[v]";
    labels.push_back("[v]");
  } else {
    graph += fmt::format(",split={}", outs.size());
    for (size_t i = 0; i < outs.size(); ++i) graph += fmt::format("[b{}]", i);
    for (size_t i = 0; i < outs.size(); ++i) {
      labels.push_back(fmt::format("[v{}]", i));
      graph += fmt::format(";[b{}]{}{}", i, branchFormat(outs[i].first), labels.back());
    }
  }
  args.insert(args.end(), {"-filter_complex", graph});
  for (size_t i = 0; i < outs.size(); ++i) {
    // The question mark makes the sound optional, so a silent first tile doesn't fail the run.
    auto o = outputArgs(outs[i].first, outs[i].second, labels[i], "0:a?", fps, "", opt);
    args.insert(args.end(), o.begin(), o.end());
  }
  if (auto e = runFFmpegFeed(stop, ffmpeg, args, progress, nullptr, opt.Duration); !e) return e;
  // Has to follow the encode, as it reads the finished H.264 file; files.MP4 therefore needs
  // files.H264 set.
  if (!files.MP4.empty()) {
    VideoInfo made;
    made.FPS = fps;
    made.Duration = opt.Duration;
    if (auto e = copyAsMP4(stop, ffmpeg, made, files.H264, files.MP4, opt); !e) return e;
  }
  progress(1);
  return {};
}

}  // namespace media
