// Design builds: a PNG tile drawn by the page becomes a still or scrolling clip, saved
// beside the tile and the design document in the design's own folder.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"
#include "media/png.h"

namespace design {

inline constexpr int kMaxLength = 300;  // seconds of a design clip
inline constexpr int kMaxDesignW = 8192, kMaxDesignH = 1080;

// The body of "/api/design/build".
struct designBuild {
  std::string Name, Folder, PNG, Design, Mode, Direction;
  double Length = 0, Moves = 0;
};
void fromJSON(const core::json::Reader& r, designBuild& b);

// Returns the bytes of a "data:…," address or of bare standard Base64.
core::Result<std::string> decodeDataURL(std::string_view text);

// Returns the width and height a PNG's header gives, or {0, 0} when it has none.
std::pair<uint32_t, uint32_t> pngHeaderSize(std::string_view png);

// Turns straight alpha into premultiplied colour, as if laid over black.
void premultiply(media::rgbaImage& pic);

// Returns "#RRGGBB" of the pixel at (0, 0).
std::string cornerColour(const media::rgbaImage& pic);

// Checks a scrolling clip's length (whole seconds, 1 to 300) and moves (above 0, at most 2 × length).
core::Result<> validScroll(double length, double moves);

// A tile as packed RGB, alpha dropped.
struct rgbTile {
  int W = 0, H = 0;
  std::vector<uint8_t> Pix;  // W × H × 3
};
rgbTile dropAlpha(const media::rgbaImage& pic);

// Copies the tile into the frame shifted by shift columns (fillRGB) or rows
// (fillRGBVertical), wrapping round: towards the left or up, reversed towards the
// right or down.
void fillRGB(std::vector<uint8_t>& frame, const rgbTile& tile, int64_t shift, bool reverse);
void fillRGBVertical(std::vector<uint8_t>& frame, const rgbTile& tile, int64_t shift, bool reverse);

// Called once per frame handed to ffmpeg, before it is drawn.
using frameTick = std::function<void()>;

// 250 frames (5 s) of the tile.
core::Result<> writeStillClip(std::stop_token stop, const std::string& ffmpeg, const rgbTile& tile,
                              const std::string& out, const frameTick& tick = {});
// round(length × 50) frames of the tile moving moves tile lengths towards direction.
core::Result<> writeScrollClip(std::stop_token stop, const std::string& ffmpeg, const rgbTile& tile,
                               const std::string& direction, const std::string& out, double length, double moves,
                               const frameTick& tick = {});

// The shift of frame i of n for a tile length d: round(d × moves × i ÷ n) mod d.
int64_t scrollShift(int64_t d, double moves, int64_t i, int64_t n);

// "/api/design/build": makes the clip and answers what the converter needs to load it.
core::Result<core::json::Value> buildDesign(app::app& a, const app::Request& req);

}  // namespace design
