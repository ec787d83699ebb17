/*
 * Turns UTF-8 text into measured widths and blended pixels. Public calls that take text first
 * decode it to code points, then lock the face and run the same pen walk, so measuring, fitting
 * and drawing agree on where a glyph lands. Glyphs are rendered on first use and stay cached as
 * long as the face lives. There are two locks: a global one around making and dropping faces, and
 * one in each face for its FreeType state and glyph cache.
 */
#include "media/textdraw.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/text.h"

namespace media {

namespace {

constexpr char32_t kEllipsis = U'…';

[[noreturn]] void fatal(const char* what, int err) {
  std::fprintf(stderr, "fatal: %s (FreeType error %d)\n", what, err);
  std::abort();
}

// FreeType's library object may make and drop faces on one task at a time only.
std::mutex libraryMu;

// Starts FreeType on first use; a function-local static is initialised once even when several
// tasks arrive together.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (int err = FT_Init_FreeType(&l)) fatal("FreeType does not start", err);
    return l;
  }();
  return lib;
}

// A rendered glyph: its coverage mask and where it sits against the pen.
struct Glyph {
  FT_UInt index = 0;
  int64_t advance = 0;  // 1/64 pixel
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> mask;  // w × h coverage values
};

std::u32string decode(std::string_view text) {
  std::u32string out;
  // The byte count is an upper bound, as a code point takes at least one byte.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    int32_t cp = core::utf8Next(text, i);
    out.push_back(cp < 0 ? U'\uFFFD' : static_cast<char32_t>(cp));
  }
  return out;
}

}  // namespace

struct Face {
  FT_Face ft = nullptr;
  bool kerning = false;
  mutable std::mutex mu;  // guards ft and glyphs
  // Pointers to elements of an unordered_map survive a rehash; walk and fitText rely on this when
  // they hold earlier glyphs while new ones are added.
  mutable std::unordered_map<char32_t, Glyph> glyphs;

  ~Face() {
    std::lock_guard lock(libraryMu);
    FT_Done_Face(ft);
  }

  // Returns the glyph of cp, rendered once. The caller holds mu.
  const Glyph& glyph(char32_t cp) const {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    // A character the face lacks gives index 0, the face's "missing glyph" shape, so it still
    // loads and has an advance.
    g.index = FT_Get_Char_Index(ft, cp);
    if (int err = FT_Load_Glyph(ft, g.index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL))
      fatal("a glyph does not load", err);
    if (int err = FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL)) fatal("a glyph does not render", err);
    // The slot belongs to the face and is overwritten by the next load, so everything needed later
    // is copied out.
    const FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = slot->advance.x;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    g.mask.resize(static_cast<size_t>(g.w) * g.h);
    for (int r = 0; r < g.h; ++r) {
      // pitch is the byte step between bitmap rows and may differ from the width; the copy packs
      // rows at exactly w bytes, as drawText expects.
      const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      std::copy(row, row + g.w, g.mask.begin() + static_cast<ptrdiff_t>(r) * g.w);
    }
    return glyphs.emplace(cp, std::move(g)).first->second;
  }

  // Returns the pen's move between two glyphs, in 1/64 pixel. The caller holds mu.
  int64_t kern(const Glyph* prev, const Glyph& next) const {
    // The first glyph has no predecessor, and a failed lookup below counts as no kerning.
    if (!kerning || !prev) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(ft, prev->index, next.index, FT_KERNING_DEFAULT, &delta)) return 0;
    return delta.x;
  }

  // Walks the code points, calling each(glyph, pen before it) and returning the
  // pen's end, all in 1/64 pixel from the start. The caller holds mu.
  template <class F>
  int64_t walk(const std::u32string& cps, F&& each) const {
    int64_t pen = 0;
    const Glyph* prev = nullptr;
    for (char32_t cp : cps) {
      const Glyph& g = glyph(cp);
      // Kerning goes in before the callback, so the pen it receives is the glyph's final origin.
      pen += kern(prev, g);
      each(g, pen);
      pen += g.advance;
      prev = &g;
    }
    return pen;
  }
};

std::shared_ptr<const Face> makeFace(Font font, int px) {
  auto face = std::make_shared<Face>();
  std::string_view data = fontData(font);
  {
    // Also covers the library's first start. The size is set after the lock is released, when no
    // other task can have this face yet.
    std::lock_guard lock(libraryMu);
    if (int err = FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(data.data()),
                                     static_cast<FT_Long>(data.size()), 0, &face->ft))
      fatal("the built-in face does not parse", err);
  }
  // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: px 17 passes 1088. Width 0 means
  // the same as the height.
  if (int err = FT_Set_Char_Size(face->ft, 0, static_cast<FT_F26Dot6>(px) * 64, 72, 72))
    fatal("the built-in face does not take its size", err);
  face->kerning = FT_HAS_KERNING(face->ft);
  return face;
}

int64_t textAdvance(const Face& face, std::string_view text) {
  std::u32string cps = decode(text);
  std::lock_guard lock(face.mu);
  return face.walk(cps, [](const Glyph&, int64_t) {});
}

// Rounds to the nearest pixel: an advance of 1000 is 15.625 pixels and gives 1032 / 64 = 16.
int textWidth(const Face& face, std::string_view text) { return static_cast<int>((textAdvance(face, text) + 32) / 64); }

faceMetrics metricsOf(const Face& face) {
  std::lock_guard lock(face.mu);
  const FT_Size_Metrics& m = face.ft->size->metrics;
  // FreeType's descender is negative below the baseline, hence the sign change: -300 becomes 332 /
  // 64 = 5.
  return {static_cast<int>((m.ascender + 32) / 64), static_cast<int>((-m.descender + 32) / 64)};
}

int drawText(Canvas canvas, const Face& face, Colour colour, int x, int y, std::string_view text) {
  const uint8_t src[3] = {colour.R, colour.G, colour.B};
  const int ch = canvas.Channels;
  std::u32string cps = decode(text);
  std::lock_guard lock(face.mu);
  int64_t end = face.walk(cps, [&](const Glyph& g, int64_t pen) {
    // The pen is rounded for each glyph from the exact sum, so rounding errors don't add up along
    // the line.
    const int gx = x + static_cast<int>((pen + 32) >> 6) + g.left;
    const int gy = y - g.top;
    for (int r = 0; r < g.h; ++r) {
      const int py = gy + r;
      if (py < 0 || py >= canvas.H) continue;
      const uint8_t* m = g.mask.data() + static_cast<size_t>(r) * g.w;
      uint8_t* row = canvas.Pix + static_cast<size_t>(py) * canvas.W * ch;
      // Clips columns once per row: with gx -4 and a 10-wide glyph on a 30-wide canvas, columns 4
      // to 9 are drawn. A glyph wholly off one side gives c1 <= c0 and draws nothing.
      const int c0 = std::max(0, -gx), c1 = std::min(g.w, canvas.W - gx);
      for (int c = c0; c < c1; ++c) {
        const unsigned a = m[c];
        if (a == 0) continue;
        uint8_t* p = row + static_cast<size_t>(gx + c) * ch;
        // Adding 127 rounds to nearest; coverage 255 gives exactly the text colour.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((src[k] * a + p[k] * (255 - a) + 127) / 255);
        // An alpha of 255 stays 255, since a + (255 - a) is 255 for any coverage.
        if (ch == 4) p[3] = static_cast<uint8_t>(a + (p[3] * (255 - a) + 127) / 255);
      }
    }
  });
  return x + static_cast<int>((end + 32) >> 6);
}

std::string fitText(const Face& face, std::string_view text, int maxWidth) {
  std::u32string cps = decode(text);
  auto fits = [&](int64_t advance) { return (advance + 32) / 64 <= maxWidth; };
  size_t keep = 0;
  {
    std::lock_guard lock(face.mu);
    // pens[k]: the pen after the first k code points, and the last of them.
    std::vector<std::pair<int64_t, const Glyph*>> pens{{0, nullptr}};
    int64_t whole = face.walk(cps, [&](const Glyph& g, int64_t pen) { pens.emplace_back(pen + g.advance, &g); });
    // Text that fits goes back byte for byte, invalid bytes included; a shortened one is
    // re-encoded and carries U+FFFD in their place.
    if (fits(whole)) return std::string(text);
    const Glyph& dots = face.glyph(kEllipsis);
    // The whole text didn't fit, so at least one code point goes. The test includes the kerning
    // between the last kept glyph and the dots. At 0 the loop stops without a test, so "…" alone
    // may be wider than maxWidth.
    keep = cps.empty() ? 0 : cps.size() - 1;
    while (keep > 0 && !fits(pens[keep].first + face.kern(pens[keep].second, dots) + dots.advance)) --keep;
  }
  std::string out;
  for (size_t i = 0; i < keep; ++i) core::utf8Append(out, cps[i]);
  core::utf8Append(out, kEllipsis);
  return out;
}

}  // namespace media
