// Drawing primitives of the pattern painters: the monospaced bold face, fitting text
// to a width, text placed by its centre line, filled rectangles, blended pixels, and
// copying pictures into packed RGB frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/png.h"
#include "media/textdraw.h"
#include "screens/cabs.h"

namespace patterns {

using image = media::rgbaImage;

struct point {
  int64_t x = 0, y = 0;
  bool operator==(const point&) const = default;
};

// Returns a black, opaque w × h image.
image blankImage(int64_t w, int64_t h);

// Returns the built-in monospaced bold face at max(6, size) pixels, made once per
// pixel size and shared.
std::shared_ptr<const media::Face> monoFace(double size);

struct fittedFace {
  std::shared_ptr<const media::Face> face;
  bool fits = false;
  double size = 0;
};

// Returns the face at the largest size from max(size, least) down, in steps of
// × 0.92, at which every line is at most largest pixels wide; fits false with the
// least size when even that is too wide.
fittedFace fitFace(int64_t largest, const std::vector<std::string>& lines, double size, double least);

// Returns the box a line takes when placed at x by align ('c' centre, 'r' right
// end, else left end) and centred vertically on y.
screens::Rect measure(const media::Face& face, int64_t x, int64_t y, char align, const std::string& line);

// Draws the line placed as measure places it; returns its box.
screens::Rect text(image& img, const media::Face& face, media::Colour c, int64_t x, int64_t y, char align,
                   const std::string& line);

// Returns r grown by dx left and right and by dy above and below.
screens::Rect grown(const screens::Rect& r, int64_t dx, int64_t dy);
// Returns whether two rectangles share a pixel.
bool overlaps(const screens::Rect& a, const screens::Rect& b);

// Sets every pixel of r inside the image to the colour, opaque.
void fill(image& img, const screens::Rect& r, media::Colour c);

// Mixes the colour into one pixel inside the image at alpha 0..255; the pixel turns opaque.
void blend(image& img, int64_t x, int64_t y, media::Colour c, int alpha);

// Copies the red, green and blue of src into a packed RGB frame of w × h at (x, y),
// clipped to the frame.
void pasteIntoRGB(uint8_t* rgb, int64_t w, int64_t h, const image& src, int64_t x, int64_t y);

// Fills n packed RGB pixels with one colour.
void fillRGB(uint8_t* rgb, size_t n, media::Colour c);

// Copies n RGBA pixels to packed RGB, dropping alpha.
void rgbaToRGB(const uint8_t* rgba, uint8_t* rgb, size_t n);

}  // namespace patterns
