/*
 * Checks measuring, drawing, clipping, fitting and sharing of faces against the real embedded
 * fonts. Expectations are mostly ranges and relations between results rather than exact pixels.
 * Drawing tests fill a small picture with a known value, draw into it and look at the bytes that
 * changed.
 */
#include "media/textdraw.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace media {
namespace {

// Owns the pixels that the Canvas from canvas() only points to, so it must outlive each use of
// that canvas.
struct Picture {
  int W, H, C;
  std::vector<uint8_t> pix;
  Picture(int w, int h, int c, uint8_t fill) : W(w), H(h), C(c), pix(size_t(w) * h * c, fill) {}
  Canvas canvas() { return {pix.data(), W, H, C}; }
  const uint8_t* at(int x, int y) const { return &pix[(size_t(y) * W + x) * C]; }
};

TEST(TextDraw, EveryEmbeddedFaceLoadsAndMeasures) {
  for (Font f : {Font::Sans, Font::SansBold, Font::MonoBold}) {
    // Guards against an empty or truncated embed, which would otherwise show up only as an abort
    // in makeFace.
    EXPECT_GT(fontData(f).size(), 100000u);
    auto face = makeFace(f, 17);
    EXPECT_EQ(textWidth(*face, ""), 0);
    EXPECT_GT(textWidth(*face, "Hello"), 20);
    EXPECT_LT(textWidth(*face, "Hello"), 80);
    // Hinted advances are whole pixels.
    EXPECT_EQ(textAdvance(*face, "Hello") % 64, 0);
  }
  auto regular = makeFace(Font::Sans, 17), bold = makeFace(Font::SansBold, 17);
  EXPECT_GT(textWidth(*bold, "Wide text"), textWidth(*regular, "Wide text"));
  EXPECT_GT(textWidth(*makeFace(Font::Sans, 34), "Wide text"), textWidth(*regular, "Wide text"));
  auto mono = makeFace(Font::MonoBold, 20);
  // The narrowest and widest letters have equal advances only in a monospaced face.
  EXPECT_EQ(textWidth(*mono, "iiii"), textWidth(*mono, "WWWW"));
  // Ascent and descent span about the size, most of it above the baseline.
  auto m = metricsOf(*mono);
  EXPECT_GT(m.ascent, m.descent);
  EXPECT_GT(m.descent, 0);
  EXPECT_GE(m.ascent + m.descent, 20);
  EXPECT_LE(m.ascent + m.descent, 28);
}

TEST(TextDraw, DrawsInkInsideItsBoxAndReturnsThePenEnd) {
  auto face = makeFace(Font::SansBold, 22);
  for (int channels : {3, 4}) {
    Picture p(200, 40, channels, 10);
    const std::string text = "Ribbon 1";
    // The pen starts at column 20 on baseline 28, so the box checks below are relative to these
    // two numbers.
    int end = drawText(p.canvas(), *face, {250, 200, 100}, 20, 28, text);
    EXPECT_EQ(end, 20 + textWidth(*face, text));
    int ink = 0;
    for (int y = 0; y < p.H; ++y)
      for (int x = 0; x < p.W; ++x) {
        const uint8_t* px = p.at(x, y);
        // Every channel of the text colour differs from the fill of 10, so an unchanged red byte
        // is taken as background.
        if (px[0] == 10) continue;
        ++ink;
        EXPECT_GE(x, 20);
        // One column of slack, as a glyph's ink may reach slightly past its advance.
        EXPECT_LE(x, end + 1);
        EXPECT_LE(y, 28 + 6);  // below the baseline only descenders
        EXPECT_GE(y, 28 - 22);
        // A blend of the background and the colour, channel by channel.
        EXPECT_GE(px[1], 10);
        EXPECT_LE(px[1], 200);
      }
    EXPECT_GT(ink, 100);
    // Some pixels are fully covered and take the colour exactly.
    bool solid = false;
    // Red 250 with blue 100 is the text colour itself, reached only where coverage is full.
    for (int i = 0; i < p.W * p.H; ++i)
      if (p.pix[size_t(i) * channels] == 250 && p.pix[size_t(i) * channels + 2] == 100) solid = true;
    EXPECT_TRUE(solid);
  }
}

TEST(TextDraw, OpaqueCanvasStaysOpaque) {
  auto face = makeFace(Font::Sans, 17);
  Picture p(120, 30, 4, 255);
  drawText(p.canvas(), *face, {0, 0, 0}, 2, 20, "Opaque");
  // Checks the alpha byte of every pixel, antialiased edges included.
  for (int i = 0; i < p.W * p.H; ++i) ASSERT_EQ(p.pix[size_t(i) * 4 + 3], 255);
}

TEST(TextDraw, ClipsAtEveryEdge) {
  auto face = makeFace(Font::Sans, 40);
  Picture p(30, 20, 4, 0);
  // Partly off the canvas on each side; must neither crash nor wrap onto other rows.
  drawText(p.canvas(), *face, {255, 255, 255}, -15, 10, "Wg");
  // The baseline lies 25 rows below the last row, so only the upper parts of the letters can reach
  // the picture.
  drawText(p.canvas(), *face, {255, 255, 255}, 20, 45, "Wg");
  drawText(p.canvas(), *face, {255, 255, 255}, 500, 10, "Wg");
  int end = drawText(p.canvas(), *face, {255, 255, 255}, -500, -500, "Wg");
  // Clipping doesn't change the pen: the end is the same distance from the start even when nothing
  // is visible.
  EXPECT_EQ(end, -500 + textWidth(*face, "Wg"));
}

TEST(TextDraw, FitTextDropsCodePointsFromTheEnd) {
  auto face = makeFace(Font::Sans, 17);
  const std::string text = "Marvel Stadium Ribbon North, Marvel Stadium Ribbon South";
  const int w = textWidth(*face, text);
  EXPECT_EQ(fitText(*face, text, w), text);
  EXPECT_EQ(fitText(*face, text, w + 100), text);
  // One pixel too narrow for the whole text, the tightest case that must shorten it.
  std::string cut = fitText(*face, text, w - 1);
  ASSERT_GT(cut.size(), 3u);
  // "…" takes three bytes in UTF-8, hence the 3 here and where the body is cut off.
  EXPECT_EQ(cut.substr(cut.size() - 3), "…");
  EXPECT_LE(textWidth(*face, cut), w - 1);
  // The longest that fits: one more code point would not.
  std::string body = cut.substr(0, cut.size() - 3);
  EXPECT_EQ(text.substr(0, body.size()), body);
  EXPECT_GT(textWidth(*face, text.substr(0, body.size() + 1) + "…"), w - 1);

  // No width here has room for the dots, yet they come back alone.
  for (int tiny : {0, 5, -3}) EXPECT_EQ(fitText(*face, text, tiny), "…");
  // Multi-byte code points go whole.
  std::string accents = fitText(*face, "éééééééééé", textWidth(*face, "ééé…"));
  // Each é is two bytes, so cutting by bytes could leave half a character.
  EXPECT_EQ(accents, "ééé…");
  // Invalid bytes are measured as U+FFFD and never split.
  EXPECT_GT(textWidth(*face, "\xff"), 0);
}

TEST(TextDraw, FacesAreSafeToShareBetweenTasks) {
  auto face = makeFace(Font::Sans, 19);
  // Measured on a separate face, which leaves the shared face's cache empty so that the tasks
  // compete to fill it.
  const int expect = textWidth(*makeFace(Font::Sans, 19), "The quick brown fox 0123456789");
  std::vector<std::jthread> tasks;
  std::vector<int> got(6);
  for (size_t t = 0; t < got.size(); ++t)
    tasks.emplace_back([&, t] {
      // Each task has its own picture and result slot; only the face is shared.
      Picture p(400, 30, 3, 0);
      got[t] = drawText(p.canvas(), *face, {255, 255, 255}, 0, 20, "The quick brown fox 0123456789");
    });
  // Destroying a jthread joins it, so all results are written before they are read.
  tasks.clear();
  for (int g : got) EXPECT_EQ(g, expect);
}

}  // namespace
}  // namespace media
