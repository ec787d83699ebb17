// Text on raw pictures: the faces carried in the program's data, rasterised by
// FreeType at 72 dpi (a size in points is a size in pixels) with full hinting.
// Widths are kept in 1/64 pixel and rounded to whole pixels as (width + 32) / 64.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace media {

// The embedded faces: DejaVu Sans, DejaVu Sans Bold and DejaVu Sans Mono Bold.
enum class Font { Sans, SansBold, MonoBold };

// Returns the TrueType bytes of an embedded face.
std::string_view fontData(Font font);

// A picture that text is drawn into: packed 8-bit pixels of Channels bytes (3 RGB
// or 4 RGBA), rows from the top, W × Channels bytes a row. Not owned.
struct Canvas {
  uint8_t* Pix = nullptr;
  int W = 0;
  int H = 0;
  int Channels = 4;
};

struct Colour {
  uint8_t R = 0, G = 0, B = 0;
};

// One face at one pixel size. Safe to share between tasks: glyphs are loaded and
// cached under the face's own lock.
struct Face;

// Returns the embedded face at size px. The data always parses; a failure is a
// fatal program error.
std::shared_ptr<const Face> makeFace(Font font, int px);

// Returns the advance of text (UTF-8; invalid bytes count as U+FFFD) in 1/64 pixel.
int64_t textAdvance(const Face& face, std::string_view text);

// Returns the width of text in whole pixels: (advance + 32) / 64.
int textWidth(const Face& face, std::string_view text);

// The face's ascent and descent (below the baseline, positive) in whole pixels.
struct faceMetrics {
  int ascent = 0;
  int descent = 0;
};
faceMetrics metricsOf(const Face& face);

// Draws text in a uniform colour with its pen starting at x on baseline y, blending
// the glyphs' coverage over what is there and clipping at the canvas's edges.
// Returns the x at which the pen ends, rounded to a whole pixel.
int drawText(Canvas canvas, const Face& face, Colour colour, int x, int y, std::string_view text);

// Returns text when it is at most maxWidth pixels wide; otherwise the longest run of
// its first code points that, followed by "…", fits, with "…" after it ("…" alone
// when no code point can stay).
std::string fitText(const Face& face, std::string_view text, int maxWidth);

}  // namespace media
