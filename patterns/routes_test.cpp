#include "patterns/routes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/base64.h"
#include "media/png.h"
#include "media/preview.h"
#include "patterns/request.h"

namespace patterns {
namespace {

// Returns the RGB of a preview's "data:image/png;base64," picture and its size.
std::vector<uint8_t> previewRGB(const core::json::Value& answer, int64_t& w, int64_t& h) {
  const std::string url = answer.at("png").get<std::string>();
  const std::string prefix = "data:image/png;base64,";
  EXPECT_EQ(url.substr(0, prefix.size()), prefix);
  auto png = core::base64Decode(url.substr(prefix.size()));
  EXPECT_TRUE(png);
  auto img = media::decodePNG(*png);
  EXPECT_TRUE(img);
  w = img->W, h = img->H;
  std::vector<uint8_t> rgb;
  rgb.reserve(img->Pix.size() / 4 * 3);
  for (size_t i = 0; i < img->Pix.size(); i += 4) rgb.insert(rgb.end(), img->Pix.begin() + i, img->Pix.begin() + i + 3);
  return rgb;
}

// A big screen's preview is the frame its file carries, fitted to 2048 px: the ruler names the
// screen and its own size and ends at "END 3840", the module map numbers its own modules.
TEST(PatternPreview, IsTheFilesFrameFitted) {
  struct Case {
    Pattern p;
    int64_t frame;  // the frame the preview shows
  };
  const Case cases[] = {
      {{.Kind = "test", .MoveSecs = 2}, 50},  // halfway through the moving test
      {{.Kind = "modules", .ModuleW = 80, .ModuleH = 40}, 0},
  };
  screens::Screen s;
  s.Screen = "Main screen";
  s.W = 3840, s.H = 2160, s.FPS = 50, s.Len = 2, s.On = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p.Kind);
    const std::string body =
        fmt::format(R"({{"screen": {}, "pattern": {}}})", *core::json::dump(toJSON(s)), *core::json::dump(toJSON(c.p)));
    auto answer = patternPreview(body);
    ASSERT_TRUE(answer) << answer.error().message;
    int64_t w = 0, h = 0;
    const std::vector<uint8_t> shown = previewRGB(*answer, w, h);
    ASSERT_EQ(w, 2048);
    ASSERT_EQ(h, 1152);

    patternRequest req;
    req.Pattern = c.p;
    req.Screens = {s};
    req.Options.Format = "mp4";
    auto parts = patternParts("/out", req);
    ASSERT_TRUE(parts) << parts.error().message;
    patternGen& file = parts->front().gen;
    file.prepare();
    std::vector<uint8_t> frameBuf, outBuf;
    const std::vector<uint8_t>& frame = file.out(c.frame, frameBuf, outBuf);
    EXPECT_TRUE(media::shrinkRGB(frame, 3840, 2160, 2048, 1152) == shown) << "the preview is not the file's frame";
  }
}

}  // namespace
}  // namespace patterns
