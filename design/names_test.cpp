/*
 * Tests the crawl's planning, drawing, request reading and strip joining in memory, without
 * running ffmpeg or a server. Small pictures with known pixel values make the expected results
 * easy to work out by hand. The request and strip tests build real PNGs, so they also pass through
 * base64 and the PNG decoder.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "design/names_plan.h"
#include "design/names_request.h"
#include "media/png.h"

#include <spng.h>

using namespace design;

namespace {

TEST(Names, Plans) {
  // Rows with an error leave the numbers at 0, and the loop doesn't look at them. 18000 px at 5
  // px/s is exactly 3600 s and passes; 18010 px is 3602 s and is refused, though its message still
  // rounds to 60 minutes. The 100 px loop at 2000 px/s is held to the minimum of one second, which
  // brings its speed down to 100.
  struct {
    int64_t s, w;
    bool loop;
    double v;
    int64_t seconds, frames;
    double speed;
    std::string error;
  } cases[] = {
      {1000, 600, true, 300, 3, 150, 1000.0 / 3, ""},
      {1000, 600, false, 300, 6, 300, 1600.0 / 6, ""},
      {100, 600, true, 2000, 1, 50, 100, ""},
      {1000, 600, true, 5, 200, 10000, 5, ""},
      {1000, 600, true, 2000, 1, 50, 1000, ""},
      {1000, 600, true, 4.9, 0, 0, 0, "pick a speed from 5 to 2000 px/s"},
      {1000, 600, true, 2000.5, 0, 0, 0, "pick a speed from 5 to 2000 px/s"},
      {1000, 600, true, std::nan(""), 0, 0, 0, "pick a speed from 5 to 2000 px/s"},
      {18000, 16, true, 5, 3600, 180000, 5, ""},
      {18010, 16, true, 5, 0, 0, 0,
       "at this speed the names take 60 minutes to go by; the most is 60 minutes. Speed it up or split the list"},
      {100000, 600, false, 5, 0, 0, 0,
       "at this speed the names take 335 minutes to go by; the most is 60 minutes. Speed it up or split the list"},
  };
  for (const auto& c : cases) {
    auto p = planNames(c.s, c.w, c.loop, c.v);
    if (!c.error.empty()) {
      // If a plan comes back where an error is expected, the empty text differs from the message
      // and the case fails.
      EXPECT_EQ(p ? "" : p.error().message, c.error) << c.s << " " << c.v;
      continue;
    }
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->seconds, c.seconds) << c.s << " " << c.v;
    EXPECT_EQ(p->frames, c.frames) << c.s << " " << c.v;
    EXPECT_NEAR(p->speed, c.speed, 1e-9) << c.s << " " << c.v;
  }
}

TEST(Names, Offsets) {
  // 6 s at 50 frames a second is 300 frames, so 299 is the last one and must stand at the strip's
  // end.
  auto once = planNames(1000, 600, false, 300).value();
  EXPECT_EQ(once.offset(0), -600);
  EXPECT_EQ(once.offset(299), 1000);
  EXPECT_EQ(once.offset(1), -595);  // 1600 ÷ 299 = 5.35, less the window
  // 3 s give 150 frames for 1000 px, so frame 75 is exactly halfway.
  auto loop = planNames(1000, 600, true, 300).value();
  EXPECT_EQ(loop.offset(0), 0);
  EXPECT_EQ(loop.offset(149), 993);  // 993.3: the frame after the last would be frame 0
  EXPECT_EQ(loop.offset(75), 500);
}

TEST(Names, MinutesAndBlend) {
  // 90 s is 1.5 minutes and rounds up to 2, while 89 s rounds to 1 and so stays in seconds.
  EXPECT_EQ(fmtMinutes(90), "2 minutes");
  EXPECT_EQ(fmtMinutes(89), "89 s");
  EXPECT_EQ(fmtMinutes(29.5), "30 s");
  // Four premultiplied pixels: half-covered red, fully transparent, opaque, and quarter-covered
  // green.
  const uint8_t strip[] = {128, 0, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255, 0, 64, 0, 64};
  uint8_t frame[] = {255, 0, 0, 1, 2, 3, 200, 200, 200, 255, 255, 255};
  blendRow(strip, frame, 4);
  // The first pixel's red is 128 + 127 = 255. In the last, k is 191, so white gives 191 in red and
  // blue, and green comes to 64 + 191 = 255.
  const uint8_t want[] = {255, 0, 0, 1, 2, 3, 10, 20, 30, 191, 255, 191};
  EXPECT_EQ(std::vector<uint8_t>(frame, frame + 12), std::vector<uint8_t>(want, want + 12));
}

// A strip of columns 0..s-1 whose red is the column number, opaque.
namesStrip columns(int64_t s, int64_t h) {
  namesStrip st{s, h, std::vector<uint8_t>(size_t(s * h) * 4)};
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < s; ++x) {
      uint8_t* p = st.pix.data() + (y * s + x) * 4;
      // The column number has to stay below 250 to be told from the background, which the frame
      // test fills with 250.
      p[0] = uint8_t(x);
      p[3] = 255;
    }
  return st;
}

std::vector<int> reds(const std::vector<uint8_t>& frame, int64_t w) {
  std::vector<int> r;
  // Reads the first row only and turns the background's 250 into -1, so uncovered columns stand
  // out.
  for (int64_t x = 0; x < w; ++x) r.push_back(frame[x * 3] == 250 ? -1 : frame[x * 3]);
  return r;
}

TEST(Names, Frames) {
  const auto strip = columns(4, 2);
  const std::vector<uint8_t> bg(10 * 2 * 3, 250);
  // Sized like the background, since fillNames copies as many bytes as the frame holds. The same
  // frame serves every call below, so strip pixels left over from an earlier call would show.
  std::vector<uint8_t> frame(bg.size());
  fillNames(frame, bg, strip, 10, 3, true);  // repeats across a window wider than the strip
  EXPECT_EQ(reds(frame, 10), (std::vector<int>{3, 0, 1, 2, 3, 0, 1, 2, 3, 0}));
  fillNames(frame, bg, strip, 10, -7, false);  // waiting right of the left edge
  EXPECT_EQ(reds(frame, 10), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 0, 1, 2}));
  fillNames(frame, bg, strip, 10, 2, false);  // leaving on the left
  EXPECT_EQ(reds(frame, 10), (std::vector<int>{2, 3, -1, -1, -1, -1, -1, -1, -1, -1}));
  // Offset 4 is the strip's own length, so it has just left; -10 below is the window's width, so
  // it has yet to enter. Both must show bare background.
  fillNames(frame, bg, strip, 10, 4, false);
  EXPECT_EQ(reds(frame, 10), std::vector<int>(10, -1));
  fillNames(frame, bg, strip, 10, -10, false);
  EXPECT_EQ(reds(frame, 10), std::vector<int>(10, -1));
  // The first row takes 30 bytes, so this looks at the second one, which reds doesn't read.
  EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 30, frame.end()), std::vector<uint8_t>(30, 250));
}

// Makes a picture of one colour, with green and blue at 0, as the data URL a request would carry.
std::string dataURL(int w, int h, uint8_t r, uint8_t a) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 3] = a;
  }
  return "data:image/png;base64," + core::base64Encode(media::encodePNG(px.data(), w, h).value());
}

TEST(Names, RequestsAreReadInOnePass) {
  // Mixes an upper-case key, a window written as 16.0, a nested unknown member and a null design,
  // which must all be accepted.
  const std::string body = R"({"NAME":"Crew","names":["A","B"],"chunks":[")" + dataURL(3, 8, 10, 255) + R"(",")" +
                           dataURL(2, 8, 200, 128) + R"("],"background":")" + dataURL(16, 8, 0, 255) +
                           R"(","window":16.0,"speed":300,"loop":true,"extra":{"x":[1,{"y":2}]},"design":null})";
  auto b = readNamesBuild(body);
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(b->name, "Crew");
  EXPECT_EQ(b->names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(b->window, 16);
  EXPECT_EQ(b->speed, 300);
  EXPECT_TRUE(b->loop);
  ASSERT_EQ(b->chunks.size(), 2u);
  EXPECT_TRUE(b->chunks[0].starts_with("\x89PNG"));

  auto strip = joinStrip(b->chunks);
  ASSERT_TRUE(strip) << strip.error().message;
  EXPECT_EQ(strip->w, 5);
  EXPECT_EQ(strip->h, 8);
  EXPECT_TRUE(b->chunks[0].empty());  // released once drawn
  // The first piece is 3 px wide, so column 3 is the first pixel of the second piece.
  const uint8_t* p = strip->pix.data() + 3 * 4;
  EXPECT_EQ(p[0], (200 * 128 + 127) / 255);  // premultiplied
  EXPECT_EQ(p[3], 128);
  EXPECT_EQ(strip->pix[0], 10);

  // Wrong types for a member or a list element, a list at the top level, a window with a fraction,
  // and a text that breaks off must each be refused.
  for (std::string bad : {R"({"window":"16"})", R"({"names":"A"})", R"({"chunks":[1]})", R"({"loop":1})", R"([1])",
                          R"({"window":1.5})", R"({"speed":)"}) {
    EXPECT_FALSE(readNamesBuild(bad)) << bad;
  }
  EXPECT_FALSE(readNamesBuild(std::string(600, '[') + std::string(600, ']')));
}

// An Adam7-interlaced piece lands in the strip as a plain one does.
TEST(Names, InterlacedPieces) {
  // Adam7 works in blocks of 8 × 8, so 13 × 9 leaves partly filled blocks at the right and the
  // bottom.
  const int w = 13, h = 9;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  // Neighbouring pixels differ, so one drawn in the wrong place shows up. The alpha is then set to
  // 255, which keeps premultiplying from changing the colours.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 % 256 | 3);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_ihdr ihdr{uint32_t(w), uint32_t(h), 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, SPNG_INTERLACE_ADAM7};
  ASSERT_EQ(spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1), 0);
  ASSERT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
  ASSERT_EQ(spng_encode_image(ctx, px.data(), px.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  size_t len = 0;
  int err = 0;
  void* buf = spng_get_png_buffer(ctx, &len, &err);
  ASSERT_NE(buf, nullptr);
  // The same pixels twice, first plain, then interlaced. The encoder's buffer belongs to the
  // caller once fetched, so it is copied here and freed below.
  std::vector<std::string> pieces{media::encodePNG(px.data(), w, h).value(), std::string(static_cast<char*>(buf), len)};
  std::free(buf);
  spng_ctx_free(ctx);
  // 8 bytes of signature, 4 of length and 4 of type come before the 13 header bytes, whose last
  // one is at index 28.
  ASSERT_EQ(pieces[1][28], 1);  // the header's interlace method
  auto strip = joinStrip(pieces);
  ASSERT_TRUE(strip) << strip.error().message;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = strip->pix.data() + size_t(y) * strip->w * 4;
    // The left half of each row comes from the plain piece and the right half from the interlaced
    // one, so the two must be equal.
    EXPECT_EQ(std::vector<uint8_t>(row, row + w * 4), std::vector<uint8_t>(row + w * 4, row + 2 * w * 4)) << y;
  }
}

TEST(Names, StripRefusals) {
  // Calls joinStrip without the request reader, turning a URL that doesn't decode into an empty
  // piece as the reader does.
  auto join = [](std::vector<std::string> urls) {
    std::vector<std::string> pngs;
    for (const auto& u : urls) pngs.push_back(core::base64Decode(u.substr(u.find(',') + 1)).value_or(""));
    auto s = joinStrip(pngs);
    return s ? "" : s.error().message;
  };
  EXPECT_EQ(join({}), "add some names first");
  EXPECT_EQ(join({dataURL(4, 8, 0, 255), "data:,!!"}), "the names didn't come through");
  // A height of 7 is just under the smallest allowed, 8.
  EXPECT_EQ(join({dataURL(4, 7, 0, 255)}), "the names didn't come through");
  EXPECT_EQ(join({dataURL(4, 8, 0, 255), dataURL(4, 9, 0, 255)}),
            "the names didn't come through (the pieces differ in height)");
  // A header that claims a huge strip is refused before anything is allocated.
  std::string huge = core::base64Decode(dataURL(4, 1000, 0, 255).substr(22)).value();
  // Byte 16 is the top byte of the big-endian width, so 4 becomes 0x7f000004. At a height of 1000
  // that is far past the pixel limit.
  huge[16] = 0x7f;  // width 2^31-ish: the CRC no longer matters, the header is read first
  std::vector<std::string> pieces{huge};
  EXPECT_EQ(joinStrip(pieces).error().message,
            "that's too many names for one clip (the strip would be over 120000 px long). Split the list into two");
}

}  // namespace
