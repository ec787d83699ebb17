/*
 * Gives the screen record its label, content match, JSON form and identity keys. toJSON and
 * fromJSON use the same member names, so a member added to one belongs in the other too. Both keys
 * come from keyOf and are therefore trimmed and lower-cased alike.
 */
#include "screens/screens.h"

#include "core/text.h"

namespace screens {

std::string Screen::Label() const {
  if (!Venue.empty() && !Screen.empty()) return Venue + " " + Screen;
  return Venue.empty() ? Screen : Venue;
}

bool Screen::appliesTo(const screens::Content& kind) const { return Content == ContentKind::Any || Content == kind; }

core::json::Value toJSON(const Screen& s) {
  // put writes a member even when it is zero or empty; omitEmpty leaves it out, and reading then
  // keeps the record's default.
  return core::json::Writer()
      .omitEmpty("league", s.League)
      .put("venue", s.Venue)
      .put("screen", s.Screen)
      .put("w", s.W)
      .put("h", s.H)
      .omitEmpty("fps", s.FPS)
      .omitEmpty("len", s.Len)
      .omitEmpty("file", s.File)
      .omitEmpty("tc", s.TC)
      .omitEmpty("content", s.Content)
      .omitEmpty("name", s.Name)
      .put("on", s.On)
      .omitEmpty("slot", s.Slot)
      .omitEmpty("gaps", s.Gaps)
      .omitEmpty("cabs", s.Cabs)
      .omitEmpty("cabRows", s.CabRows)
      .done();
}

void fromJSON(const core::json::Reader& r, Screen& s) {
  r("league", s.League);
  r("venue", s.Venue);
  r("screen", s.Screen);
  r("w", s.W);
  r("h", s.H);
  r("fps", s.FPS);
  r("len", s.Len);
  r("file", s.File);
  r("tc", s.TC);
  r("content", s.Content);
  r("name", s.Name);
  r("on", s.On);
  r("slot", s.Slot);
  r("gaps", s.Gaps);
  r("cabs", s.Cabs);
  r("cabRows", s.CabRows);
}

core::json::Value toJSON(const Size& s) { return core::json::Writer().put("w", s.W).put("h", s.H).done(); }

void fromJSON(const core::json::Reader& r, Size& s) {
  r("w", s.W);
  r("h", s.H);
}

namespace {

std::string keyOf(std::initializer_list<std::string_view> parts) {
  std::string key;
  // A flag rather than key.empty(), because an empty first part must still be followed by its
  // separator: "Fan Cam Bar" without league and venue gives "||fan cam bar".
  bool first = true;
  for (auto p : parts) {
    if (!first) key += '|';
    first = false;
    key += core::jsTrim(p);
  }
  return core::unicodeLower(key);
}

}  // namespace

std::string screenKey(const Screen& s) { return keyOf({s.League, s.Venue, s.Screen}); }

std::string venueKey(const Screen& s) { return keyOf({s.League, s.Venue}); }

}  // namespace screens
