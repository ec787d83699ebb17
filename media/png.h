// PNG images as 8-bit RGBA pixels (libspng): decode any colour type, encode RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace media {

struct rgbaImage {
  int W = 0, H = 0;
  std::vector<uint8_t> Pix;  // W × H × 4 bytes, rows top to bottom
};

// Returns the image in PNG bytes, converted to RGBA8 (transparency chunks applied).
core::Result<rgbaImage> decodePNG(std::string_view png);

enum class PNGSpeed {
  Default,  // zlib's default level with adaptive filtering
  Fastest,  // zlib level 1 and no filtering: for pages shown at once
};

// Returns an RGBA8 image of w × h pixels as PNG bytes.
core::Result<std::string> encodePNG(const uint8_t* rgba, int w, int h, PNGSpeed speed = PNGSpeed::Default);

}  // namespace media
