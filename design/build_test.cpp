#include "design/build.h"

#include <gtest/gtest.h>

#include "core/base64.h"
#include "media/test_util.h"

using namespace design;

namespace {

TEST(Build, DecodeDataURL) {
  EXPECT_EQ(*decodeDataURL("data:image/png;base64,aGk="), "hi");
  EXPECT_EQ(*decodeDataURL("aGk="), "hi");               // bare Base64
  EXPECT_EQ(*decodeDataURL("data:,aGk="), "hi");
  EXPECT_FALSE(decodeDataURL("data:image/png;base64,aGk"));  // unpadded
  EXPECT_FALSE(decodeDataURL("data:image/png;base64"));      // no comma: all of it is Base64
  EXPECT_FALSE(decodeDataURL("aG k="));
}

TEST(Build, CornerColourIsPremultiplied) {
  struct {
    uint8_t r, g, b, a;
    const char* want;
  } cases[] = {
      {255, 0, 0, 255, "#FF0000"},        {255, 0, 0, 128, "#800000"},  {255, 255, 255, 0, "#000000"},
      {0x12, 0xab, 0xcd, 255, "#12ABCD"}, {200, 100, 50, 1, "#010000"},
  };
  for (const auto& c : cases) {
    media::rgbaImage pic{1, 1, {c.r, c.g, c.b, c.a}};
    premultiply(pic);
    EXPECT_EQ(cornerColour(pic), c.want) << int(c.a);
  }
}

TEST(Build, ValidScroll) {
  struct {
    double length, moves;
    const char* err;
  } cases[] = {
      {10, 20, nullptr},
      {1, 0.01, nullptr},
      {300, 600, nullptr},
      {10, 20.5, "pick a scrolling speed"},
      {10, 0, "pick a scrolling speed"},
      {10, -1, "pick a scrolling speed"},
      {10.5, 1, "the clip length must be a whole number of seconds, 1 to 300"},
      {0, 1, "the clip length must be a whole number of seconds, 1 to 300"},
      {301, 1, "the clip length must be a whole number of seconds, 1 to 300"},
  };
  for (const auto& c : cases) {
    auto r = validScroll(c.length, c.moves);
    if (!c.err) EXPECT_TRUE(r) << c.length << " " << c.moves;
    else EXPECT_EQ(r.error().message, c.err) << c.length << " " << c.moves;
  }
}

TEST(Build, PngHeaderSizeComesBeforeDecoding) {
  std::string png(33, '\0');
  const char sig[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
  std::copy(sig, sig + 16, png.begin());
  png[16] = 0x7f, png[17] = png[18] = png[19] = char(0xff);  // 2^31 − 1 wide
  png[23] = 8;
  EXPECT_EQ(pngHeaderSize(png), std::make_pair(uint32_t(0x7fffffff), uint32_t(8)));
  EXPECT_EQ(pngHeaderSize("GIF89a"), std::make_pair(uint32_t(0), uint32_t(0)));
}

// A tile whose red channel is the column (horizontal) or row (vertical) index.
rgbTile indexTile(int w, int h, bool byRow) {
  rgbTile t{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.Pix[(size_t(y) * w + x) * 3] = uint8_t(byRow ? y : x);
  return t;
}

TEST(Build, ShiftedFrames) {
  // A right scroll of a 100 px tile by one tile over 1 s: frame 1 is shifted by 2 and
  // shows column 98 at the left edge; a left scroll shows column 2.
  ASSERT_EQ(scrollShift(100, 1, 1, 50), 2);
  rgbTile tile = indexTile(100, 3, false);
  std::vector<uint8_t> frame(tile.Pix.size());
  fillRGB(frame, tile, scrollShift(100, 1, 1, 50), true);
  EXPECT_EQ(frame[0], 98);
  EXPECT_EQ(frame[2 * 3], 0);
  EXPECT_EQ(frame[99 * 3], 97);
  EXPECT_EQ(frame[(2 * 100 + 1) * 3], 99);  // every row alike
  fillRGB(frame, tile, 2, false);
  EXPECT_EQ(frame[0], 2);
  EXPECT_EQ(frame[97 * 3], 99);
  EXPECT_EQ(frame[98 * 3], 0);

  rgbTile rows = indexTile(4, 10, true);
  std::vector<uint8_t> vf(rows.Pix.size());
  fillRGBVertical(vf, rows, 3, false);  // up: row 0 shows tile row 3
  EXPECT_EQ(vf[0], 3);
  EXPECT_EQ(vf[7 * 4 * 3], 0);
  fillRGBVertical(vf, rows, 3, true);  // down: row 0 shows tile row 7
  EXPECT_EQ(vf[0], 7);
  EXPECT_EQ(vf[3 * 4 * 3 + 3], 0);

  // Whole moves loop: the frame after the last would be frame 0 again; half rounds away from zero.
  EXPECT_EQ(scrollShift(100, 2, 50, 50), 0);
  EXPECT_EQ(scrollShift(3, 1, 1, 2), 2);  // 1.5 → 2
}

}  // namespace
