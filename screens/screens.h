// The screen record: one LED board of a venue or one of the user's custom sizes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "screens/cabs.h"
#include "screens/formats.h"
#include "screens/gaps.h"
#include "screens/modes.h"

namespace screens {

struct Screen {
  std::string League;   // league or event group; empty for custom sizes
  std::string Venue;
  std::string Screen;   // the board's name within its venue
  int64_t W = 0;
  int64_t H = 0;
  double FPS = 0;       // 0: the job's rate
  double Len = 0;       // seconds; 0: the job's length
  std::string File;     // preferred format text; empty: the job's types
  bool TC = false;      // wants a timecode track when the job leaves it to each screen
  screens::Content Content;  // "static", "scrolling" or empty for any
  std::string Name;     // short tag that replaces the size in file stems
  bool On = false;      // ticked in the page
  int64_t Slot = 0;     // custom-size slot 1 to 3; 0 for a venue board
  std::vector<Gap> Gaps;
  std::vector<CabRun> Cabs;
  std::vector<CabRow> CabRows;

  // Returns Venue and Screen joined by one blank, or whichever is non-empty.
  std::string Label() const;
  // Returns whether the board takes content of this kind: its Content is empty or equal.
  bool appliesTo(const screens::Content& kind) const;

  bool operator==(const struct Screen&) const = default;
};

core::json::Value toJSON(const Screen& s);
void fromJSON(const core::json::Reader& r, Screen& s);

// A width and a height in pixels.
struct Size {
  int64_t W = 0;
  int64_t H = 0;

  bool operator==(const Size&) const = default;
};

core::json::Value toJSON(const Size& s);
void fromJSON(const core::json::Reader& r, Size& s);

// Returns league|venue|screen, each trimmed, lower-cased; it identifies a board
// across the built-in table, the venue list and the saved list.
std::string screenKey(const Screen& s);
// Returns league|venue, formed the same way.
std::string venueKey(const Screen& s);

}  // namespace screens
