#include "media/preview.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "media/png.h"

namespace media {
namespace {

previewItem item(int64_t w, int64_t h, double scale = 1) {
  previewItem it;
  it.Size = {w, h};
  it.Scale = scale;
  return it;
}

TEST(PreviewLayout, GeometryAndHeight) {
  struct Case {
    int64_t w, h;
    double scale;
    pvGeometry g;
    int64_t height;
  } cases[] = {
      {1920, 64, 1, {1920, 64, 1, 0}, 92},
      {3840, 100, 1, {3840, 100, 2, 50}, 286},
      {20000, 100, 1, {20000, 100, 11, 10}, 1164},
      {20000, 100, 0.96, {19200, 96, 10, 10}, 1022},
      {1000, 80, 0.5, {500, 40, 1, 0}, 68},
      // The strip keeps at least 8 lines, never more than the ribbon has.
      {32000, 40, 1, {32000, 40, 17, 8}, 17 * 42 + 8 + 32},
      {32000, 6, 1, {32000, 6, 17, 6}, 17 * 8 + 6 + 32},
      // A tiny scale still shows at least 2 × 2.
      {10, 10, 0.01, {2, 2, 1, 0}, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.scale);
    EXPECT_EQ(item(c.w, c.h, c.scale).geometry(), c.g);
    EXPECT_EQ(item(c.w, c.h, c.scale).height(), c.height);
  }
}

TEST(PreviewLayout, Rects) {
  // Narrow ribbons are centred on an even column.
  for (int64_t w : {1000, 999, 998}) {
    auto [strip, rows] = item(w, 64).rects();
    EXPECT_FALSE(strip);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (pvRect{460, 28, w, 64, 0}));
  }
  previewItem wide = item(3840, 100);
  wide.Y = 40;
  auto [strip, rows] = wide.rects();
  ASSERT_TRUE(strip);
  EXPECT_EQ(*strip, (pvRect{0, 68, 1920, 50, 0}));
  EXPECT_EQ(rows, (std::vector<pvRect>{{0, 124, 1920, 100, 0}, {0, 226, 1920, 100, 1920}}));
  // The last row holds what is left.
  auto [s2, r2] = item(5000, 100).rects();
  ASSERT_EQ(r2.size(), 3u);
  EXPECT_EQ(r2[2], (pvRect{0, 28 + 38 + 6 + 2 * 102, 1160, 100, 3840}));  // strip 38
  // The block's height reaches exactly to the end of its last row.
  EXPECT_EQ(r2[2].Y + r2[2].H, item(5000, 100).height());
}

TEST(PreviewLayout, ShrinksTallBlocksAndBreaksPages) {
  std::vector<previewItem> items{item(20000, 100)};
  EXPECT_EQ(layoutPreview(items), 1);
  EXPECT_NEAR(items[0].Scale, 0.96, 1e-9);
  EXPECT_EQ(items[0].geometry(), (pvGeometry{19200, 96, 10, 10}));
  EXPECT_EQ(items[0].height(), 1022);
  items[0].Detail = "Smart extend";
  EXPECT_EQ(pvDetailText(items[0]), "Smart extend (shown at 96%)");

  // Five blocks 328 px tall: three fit on a page (the third ends at 1052), the fourth
  // would pass 1072.
  std::vector<previewItem> five(5, item(1920, 300));
  EXPECT_EQ(layoutPreview(five), 2);
  int64_t want[][2] = {{0, 40}, {0, 382}, {0, 724}, {1, 40}, {1, 382}};
  for (size_t i = 0; i < five.size(); ++i) {
    EXPECT_EQ(five[i].Scale, 1);
    EXPECT_EQ(five[i].Page, want[i][0]) << i;
    EXPECT_EQ(five[i].Y, want[i][1]) << i;
  }
  // Nothing to show is still one page.
  std::vector<previewItem> none;
  EXPECT_EQ(layoutPreview(none), 1);
}

TEST(PreviewLayout, ItemJSON) {
  previewItem it = item(20000, 100, 0.96);
  it.Mode = "center";
  it.Label = "MCG Ribbon";
  it.Detail = "140 whole tiles of 142 px";
  it.Page = 1;
  it.Y = 40;
  it.file = "/out/x.mp4";
  EXPECT_EQ(core::json::dump(toJSON(it)).value(),
            R"({"size":{"w":20000,"h":100},"mode":"center","label":"MCG Ribbon","detail":"140 whole tiles of 142 px",)"
            R"("scale":0.96,"page":1,"y":40})");
}

TEST(PreviewDraw, HeaderNote) {
  const std::string base = "1:1 pixels, long ribbons cut into 1920 px rows";
  EXPECT_EQ(pvHeaderNote(0, 1, ""), base);
  EXPECT_EQ(pvHeaderNote(0, 1, "at 12.5 s"), "at 12.5 s  ·  " + base);
  EXPECT_EQ(pvHeaderNote(1, 3, "at 12.5 s"), "at 12.5 s  ·  Page 2 of 3  ·  " + base);
  EXPECT_EQ(pvHeaderNote(2, 3, ""), "Page 3 of 3  ·  " + base);
}

bool isBackground(const rgbaImage& img, int x, int y) {
  const uint8_t* p = &img.Pix[(size_t(y) * img.W + x) * 4];
  return p[0] == kPageBackground.R && p[1] == kPageBackground.G && p[2] == kPageBackground.B && p[3] == 255;
}

// Counts pixels that are not the page background inside [x0, x1) × [y0, y1).
int ink(const rgbaImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += !isBackground(img, x, y);
  return n;
}

TEST(PreviewDraw, PageTextsSitWhereTheyBelong) {
  std::vector<previewItem> items{item(1920, 64), item(3840, 100)};
  items[0].Label = "Optus Stadium Fascia";
  items[0].Detail = "13 whole tiles of 142 px, background at the ends";
  items[1].Label = std::string(400, 'W');  // far too long: fitted
  items[1].Detail = "27 tiles edge to edge";
  const int64_t pages = layoutPreview(items);
  rgbaImage img = previewBase(items, 0, pages, "Promo clip", "at 2.0 s");
  ASSERT_EQ(img.W, 1920);
  ASSERT_EQ(img.H, 1080);
  ASSERT_EQ(img.Pix.size(), 1920u * 1080 * 4);

  const pvFonts& f = pvLoadFonts();
  // Title at x 16, header note ending at 1904.
  EXPECT_GT(ink(img, 16, 5, 200, 34), 100);
  EXPECT_EQ(ink(img, 0, 0, 16, 40), 0);
  const int headerW = textWidth(*f.Text, pvHeaderNote(0, 1, "at 2.0 s"));
  EXPECT_GT(ink(img, 1904 - headerW, 5, 1904, 34), 100);
  EXPECT_EQ(ink(img, 1905, 0, 1920, 1080), 0);
  EXPECT_EQ(ink(img, 200, 0, 1904 - headerW - 1, 40), 0);

  // Captions: size text at x 16, label after it, detail ending at 1904; nothing where
  // the ribbons will be pasted and nothing below the last block.
  for (const auto& it : items) {
    const int y = int(it.Y);
    EXPECT_GT(ink(img, 16, y, 120, y + 28), 50);
    EXPECT_GT(ink(img, 1904 - textWidth(*f.Text, it.Detail), y, 1904, y + 28), 50);
    auto [strip, rows] = it.rects();
    for (const auto& r : rows) EXPECT_EQ(ink(img, int(r.X), int(r.Y), int(r.X + r.W), int(r.Y + r.H)), 0);
  }
  const previewItem& last = items.back();
  EXPECT_EQ(ink(img, 0, int(last.Y + last.height()), 1920, 1080), 0);
  // The long label stops short of the detail.
  const int y1 = int(items[1].Y);
  const int detail1 = 1904 - textWidth(*f.Text, items[1].Detail);
  EXPECT_EQ(ink(img, detail1 - 40, y1, detail1, y1 + 28), 0);

  // Pages are written with the fastest setting and read back unchanged.
  auto png = encodePNG(img.Pix.data(), img.W, img.H, PNGSpeed::Fastest);
  ASSERT_TRUE(png);
  auto back = decodePNG(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Pix, img.Pix);
  if (const char* out = std::getenv("LS_PREVIEW_PNG")) std::ofstream(out, std::ios::binary) << *png;  // to look at
}

TEST(PreviewPixels, PasteRGB) {
  rgbaImage img{6, 6, std::vector<uint8_t>(6 * 6 * 4, 0)};
  // A 4 × 2 source, each pixel's red its index.
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 8; ++i) rgb.insert(rgb.end(), {uint8_t(i), 100, 200});
  pasteRGB(img, rgb, 4, 1, 2, 2, 3, 4);
  auto px = [&](int x, int y) { return &img.Pix[(size_t(y) * 6 + x) * 4]; };
  EXPECT_EQ(px(3, 4)[0], 1);
  EXPECT_EQ(px(4, 4)[0], 2);
  EXPECT_EQ(px(3, 5)[0], 5);
  EXPECT_EQ(px(4, 5)[0], 6);
  EXPECT_EQ(px(4, 5)[1], 100);
  EXPECT_EQ(px(4, 5)[3], 255);
  EXPECT_EQ(px(5, 5)[3], 0);
  EXPECT_EQ(px(2, 4)[3], 0);
}

TEST(PreviewPixels, ShrinkRGB) {
  std::vector<uint8_t> src;
  for (int i = 0; i < 4 * 2; ++i) src.insert(src.end(), {uint8_t(i * 10), uint8_t(255 - i), 7});
  EXPECT_EQ(shrinkRGB(src, 4, 2, 4, 2), src);
  // 4 × 2 to 2 × 1: each cell is 2 × 2; (0+10+40+50)/4 = 25, (20+30+60+70)/4 = 45.
  auto half = shrinkRGB(src, 4, 2, 2, 1);
  ASSERT_EQ(half.size(), 6u);
  EXPECT_EQ(half[0], 25);
  EXPECT_EQ(half[3], 45);
  EXPECT_EQ(half[1], (255 + 254 + 251 + 250 + 2) / 4);
  EXPECT_EQ(half[2], 7);
  // Uneven cells: 3 columns to 2 take columns [0,1) and [1,3); rounding half up.
  std::vector<uint8_t> row{1, 1, 1, 1, 1, 1, 2, 2, 2};
  auto two = shrinkRGB(row, 3, 1, 2, 1);
  EXPECT_EQ(two, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
  // Growing repeats pixels.
  std::vector<uint8_t> pair{10, 20, 30, 40, 50, 60};
  EXPECT_EQ(shrinkRGB(pair, 2, 1, 4, 2), (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 40, 50, 60, 40, 50, 60,
                                                               10, 20, 30, 10, 20, 30, 40, 50, 60, 40, 50, 60}));
  // A big source into a small strip keeps a plain colour exact.
  std::vector<uint8_t> plain(size_t(20000) * 100 * 3, 77);
  auto strip = shrinkRGB(plain, 20000, 100, 1920, 10);
  ASSERT_EQ(strip.size(), 1920u * 10 * 3);
  for (uint8_t v : strip) ASSERT_EQ(v, 77);
}

}  // namespace
}  // namespace media
