// The venue slate: text blocks naming the venue, screen, picture and file along every
// LED run, each with the brand badge where it fits.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "patterns/badge.h"
#include "patterns/draw.h"
#include "screens/gaps.h"

namespace patterns {

struct genInfo;

struct slateText {
  std::vector<std::string> lines;
  std::vector<media::Colour> cols;
  // Returns a copy whose last line is cut before its last " · made " (the date).
  slateText shortForm() const;
};

struct slateResult {
  image still;
  bool badgePlaced = false;  // every run's block drew the badge
  int64_t runs = 0;
};

// Returns the slate of a w × h picture; made is the local time of making.
slateResult venueSlate(int64_t w, int64_t h, const std::vector<screens::segment>& runs, const badgeImage& badge,
                       const std::tm& made, double fps, double secs, const genInfo& facts);

struct slateBlockResult {
  image block;
  bool badgeDrawn = false;
};
// Returns one block H high (or higher) for a run W wide; none when even the short
// text does not fit at size 6.
std::optional<slateBlockResult> slateBlock(int64_t H, int64_t u, const slateText& text, const badgeImage& badge,
                                           int64_t W, bool tall, int64_t picH);

// Returns the texts trimmed of white space, empty ones dropped.
std::vector<std::string> nonEmpty(const std::vector<std::string>& texts);

}  // namespace patterns
