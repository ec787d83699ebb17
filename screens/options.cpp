/*
 * Converts job options to and from JSON and checks their values. Reading fills the fields first
 * and then runs checkOptions on the whole, so options read here have been through the same check
 * that other callers can apply directly.
 */
#include "screens/options.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "core/text.h"

namespace screens {

// Keys come out in this order. A new option needs a line here and in fromJSON.
core::json::Value toJSON(const Options& o) {
  return core::json::Writer()
      .put("fps", o.FPS)
      .put("duration", o.Duration)
      .put("fit", o.Fit)
      .put("background", o.Background)
      .put("bitrateMbps", o.BitrateMbps)
      .put("format", o.Format)
      .put("fileNames", o.FileNames)
      .put("screenFps", o.ScreenFPS)
      .put("screenLen", o.ScreenLen)
      .put("timecode", o.Timecode)
      .put("tcStart", o.TCStart)
      .put("content", o.Content)
      .put("level", o.Level)
      .put("edgePad", o.EdgePad)
      .put("crawl", o.Crawl)
      .done();
}

void fromJSON(const core::json::Reader& r, Options& o) {
  r("fps", o.FPS);
  r("duration", o.Duration);
  r("fit", o.Fit);
  r("background", o.Background);
  r("bitrateMbps", o.BitrateMbps);
  r("format", o.Format);
  r("fileNames", o.FileNames);
  r("screenFps", o.ScreenFPS);
  r("screenLen", o.ScreenLen);
  r("timecode", o.Timecode);
  r("tcStart", o.TCStart);
  r("content", o.Content);
  r("level", o.Level);
  r("edgePad", o.EdgePad);
  r("crawl", o.Crawl);
  // fromJSON returns nothing, so a refusal has to leave as an exception.
  if (auto ok = checkOptions(o); !ok) throw std::invalid_argument(ok.error().message);
}

namespace {

bool isColour(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') return false;
  // The cast matters: isxdigit is undefined for negative char values.
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

core::Result<> checkOptions(Options& o) {
  if (!isColour(o.Background)) o.Background = "#000000";
  // NaN compares false with any limit, so isfinite has to catch it. Negative infinity is refused
  // here too, before the reset to 0 below.
  if (!std::isfinite(o.FPS) || o.FPS > maxFPS)
    return core::failf("the frame rate can be at most {} fps", core::goFloat(maxFPS));
  if (!std::isfinite(o.Duration) || o.Duration > maxDuration)
    return core::failf("the length can be at most {} seconds", core::goFloat(maxDuration));
  if (o.FPS < 0) o.FPS = 0;
  if (o.Duration < 0) o.Duration = 0;
  return {};
}

}  // namespace screens
