// Preview sheets: 1920 × 1080 pages with one block per distinct output of a job,
// each showing its ribbon at 1:1 pixels (long ribbons cut into 1920-pixel rows under
// an overview strip). This header lays the blocks out on pages and draws a page's
// background and captions; the ribbon pixels are pasted in by the still and video
// makers (preview_frames.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "media/png.h"
#include "media/textdraw.h"
#include "screens/options.h"
#include "screens/screens.h"

namespace media {

inline constexpr int kPageW = 1920;
inline constexpr int kPageH = 1080;

inline constexpr Colour kPageBackground{14, 15, 18};
inline constexpr Colour kLightText{236, 238, 242};
inline constexpr Colour kGreyText{150, 156, 168};

// A rectangle of a block on its page; SrcX is the first column of the shown ribbon in it.
struct pvRect {
  int64_t X = 0, Y = 0, W = 0, H = 0, SrcX = 0;
  bool operator==(const pvRect&) const = default;
};

// The shown size of a block, its number of 1920-pixel rows and its overview strip's
// height (0 without a strip).
struct pvGeometry {
  int64_t W = 0, H = 0, Rows = 0, Strip = 0;
  bool operator==(const pvGeometry&) const = default;
};

// One block of a preview: one distinct output (size, fill mode, zone layout).
struct previewItem {
  screens::Size Size;  // the output's size
  screens::Fit Mode;   // the resolved fill mode
  std::string Label;   // the boards that get this output, joined by ", "
  std::string Detail;  // the layout in words
  double Scale = 0;    // the factor the block is drawn at, 1 or less
  int64_t Page = 0;    // from 0
  int64_t Y = 0;       // the block's top line on its page

  screens::Options opt;  // the target's options with Fit set to Mode
  std::string file;      // the made file the preview video plays here

  pvGeometry geometry() const;
  // Returns the block's height on its page: the caption band, the strip and the rows.
  int64_t height() const;
  // Returns the strip's rectangle (when there is a strip) and the rows' rectangles.
  std::pair<std::optional<pvRect>, std::vector<pvRect>> rects() const;
};

core::json::Value toJSON(const previewItem& it);

// Sets Scale, Page and Y of every item, shrinking blocks taller than a page allows
// and starting a new page when one would pass the bottom; returns the page count.
int64_t layoutPreview(std::vector<previewItem>& items);

// Returns a canvas over an image's pixels.
inline Canvas canvasOf(rgbaImage& img) { return {img.Pix.data(), img.W, img.H, 4}; }

// Returns the header note of page p of n: the note, the page number when there are
// several pages, and what the page shows, joined by "  ·  ".
std::string pvHeaderNote(int64_t p, int64_t n, const std::string& note);

// Returns a block's caption detail: Detail, with the scale it is shown at when below 1.
std::string pvDetailText(const previewItem& it);

// Returns page p of n: background, header note, title and every block's caption.
rgbaImage previewBase(const std::vector<previewItem>& items, int64_t p, int64_t n, const std::string& title,
                      const std::string& note);

// Copies w × h pixels of a packed RGB buffer with rows rowLen pixels long, from column
// srcX of row 0, to (x, y) of img with alpha 255. The caller keeps it inside both.
void pasteRGB(rgbaImage& img, const std::vector<uint8_t>& rgb, int64_t rowLen, int64_t srcX, int64_t w, int64_t h,
              int64_t x, int64_t y);

// Returns a w × h RGB buffer shrunk (or stretched) to w2 × h2 by cell means;
// unchanged when the sizes are equal.
std::vector<uint8_t> shrinkRGB(const std::vector<uint8_t>& rgb, int64_t w, int64_t h, int64_t w2, int64_t h2);

// Returns the regular or bold sans-serif face at size pixels.
std::shared_ptr<const Face> pvFace(bool bold, int size);

// The three faces of a page, made once on first use by any task.
struct pvFonts {
  std::shared_ptr<const Face> Title;  // bold, 22 px
  std::shared_ptr<const Face> Size;   // bold, 19 px
  std::shared_ptr<const Face> Text;   // regular, 17 px
};
const pvFonts& pvLoadFonts();

}  // namespace media
