// The request of a names crawl, read in one pass over its body (up to 512 MiB), and the
// strip joined from its PNG pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "design/names_plan.h"

namespace design {

inline constexpr size_t kNamesBodyLimit = size_t(512) << 20;
inline constexpr int64_t kMaxStripPixels = 120000000;

struct namesBuild {
  std::string name, folder, design;
  std::vector<std::string> names;
  std::vector<std::string> chunks;  // the pieces as PNG bytes (empty: the data URL didn't decode)
  std::string background;           // the background as PNG bytes (empty: it didn't decode)
  int64_t window = 0;
  double speed = 0;
  bool loop = false;
};

// Reads a request; each data URL is decoded as soon as its text has been read, so the
// body's texts are never held beside their decoded copies.
core::Result<namesBuild> readNamesBuild(std::string_view body);

// Returns the pieces (PNG bytes) side by side as one premultiplied strip, checking every
// header before the strip is allocated; the pieces are released as they are drawn.
core::Result<namesStrip> joinStrip(std::vector<std::string>& pieces);

}  // namespace design
