// How a source fills one output: scaled to the board's height and repeated side by
// side as tiles, with blackout zones painted black; as a plan and as a filter graph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "media/probe.h"
#include "screens/options.h"
#include "screens/screens.h"

namespace media {

// How a source fills one output.
struct Layout {
  int64_t TileW = 0;   // one copy at the output height; the output width for "asis"
  int64_t Tiles = 0;   // copies used
  int64_t Offset = 0;  // column of the first copy; negative when one copy is wider than the output
  int64_t GapEnd = 0;  // columns left free after the last copy
  double Stretch = 0;  // "wrap" only: the factor that makes the copies fill the width
};
core::json::Value toJSON(const Layout& l);

// Returns the plan for the options' Fit.
Layout PlanLayout(const VideoInfo& src, const screens::Size& out, const screens::Options& opt);

// Returns the fill mode for an output: Fit when it is a mode, else "smart" when a
// layout width is neither one tile nor at least two, else "center".
screens::Fit ResolveMode(const VideoInfo& src, const screens::Size& out, const screens::Options& opt);

// Returns the graph that makes the output picture from input 0, ending with "[pre]".
// Fit holds the resolved mode (never "smart").
std::string FilterGraph(const VideoInfo& src, const screens::Size& out, const screens::Options& opt);

// Returns the chain that scales the whole frame to the output size, unlabelled.
std::string asIsGraph(const screens::Size& out, const screens::Options& opt);

// Returns the tiled content for each of widths at height h. With several widths
// chain j ends with "[tj]"; with one it ends unlabelled.
std::string tileGraph(const VideoInfo& src, int64_t h, const std::vector<int64_t>& widths, const screens::Options& opt);

// Returns a colour text as six upper-case hex digits, "000000" when it is none.
std::string bgHex(std::string_view colour);

}  // namespace media
