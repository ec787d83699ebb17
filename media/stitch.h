// Full-length stitcher: a venue's board files placed side by side along the full
// length, padded or cut to its width, folded into rows stacked from the top.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/ffmpeg.h"
#include "screens/options.h"
#include "screens/screens.h"
#include "screens/targets.h"
#include "screens/venues.h"

namespace media {

// A made tile offered for stitching.
struct stitchTile {
  std::string Path;  // the file, or the stem it is named after
  screens::Size Size;
};

// A definition matched to tiles.
struct stitchPlan {
  screens::fullLength Def;
  std::string Stem;        // name stem of the stitched file
  std::vector<int> Tiles;  // per entry of Def.Tiles, the index of its tile in the offered list
};

// One tile placed along the full length: w columns of it from its left edge, at x.
struct placement {
  int tile = 0;  // index into the definition's Tiles
  int64_t x = 0;
  int64_t w = 0;
  bool operator==(const placement&) const = default;
};

// Returns the name stem that tiles of one source share: the file name without its
// extension, size and trailing qualifier words ("Goal_Field_3122x108.mov" gives "Goal").
std::string stitchStem(const std::string& path);

// Returns the venue's definitions matched to the tiles of each source, sources in
// the order they first appear.
std::vector<stitchPlan> planStitches(const std::string& venue, const std::vector<stitchTile>& tiles);

// Returns the path of the stitched file without extension:
// folder/<Stem><Suffix>_STRIPED_<Row>x<H × rows>.
std::string stitchName(const std::string& folder, const stitchPlan& plan);

// Returns the tiles placed along the definition's full length, in order.
std::vector<placement> placements(const screens::fullLength& def);

// Returns the filter graph that builds the folded full length from the tile inputs,
// ending with the label "[v]".
std::string stitchGraph(const std::string& colour, double fps, const screens::fullLength& def);

// Returns the H.264 bitrate in Mbit/s for a w × h stitched file: the chosen rate
// grown with the picture, up to 50, never below the chosen one.
double stitchBitrate(int64_t w, int64_t h, const screens::Options& o);

// Makes the stitched files from the tile files (file i for entry i of def's Tiles),
// each tile looped for the whole length (30 s when opt has none), then the MP4 copy.
core::Result<> makeStitch(std::stop_token stop, const std::string& ffmpeg, const std::vector<std::string>& tiles,
                          const ProgressFunc& progress, double fps, const screens::fullLength& def,
                          screens::Options opt, const screens::Outputs& files);

}  // namespace media
