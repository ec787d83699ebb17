/*
 * Sends three pixels with full, half and zero alpha through the encoder and back expecting exact
 * bytes, then checks that non-PNG data, a truncated file and a zero width are refused.
 */
#include "media/png.h"

#include <gtest/gtest.h>

using namespace media;

TEST(PNG, RoundTripAndErrors) {
  std::vector<uint8_t> px{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
  auto png = encodePNG(px.data(), 3, 1);
  ASSERT_TRUE(png) << png.error().message;
  EXPECT_EQ(png->substr(1, 3), "PNG");
  auto img = decodePNG(*png);
  ASSERT_TRUE(img) << img.error().message;
  EXPECT_EQ(img->W, 3);
  EXPECT_EQ(img->H, 1);
  EXPECT_EQ(img->Pix, px);
  EXPECT_FALSE(decodePNG("not a png"));
  EXPECT_FALSE(decodePNG(png->substr(0, png->size() / 2)));
  EXPECT_FALSE(encodePNG(px.data(), 0, 1));
}
