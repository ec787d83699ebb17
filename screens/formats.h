// The set of output file types and its text forms ("mp4+hap", "MP4 + HAP").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace screens {

struct formatSet {
  bool mp4 = false;     // H.264 in MP4
  bool mov = false;     // H.264 in MOV
  bool hap = false;     // HAP in MOV
  bool prores = false;  // ProRes in MOV

  // Returns the canonical text: the set members' names in fixed order joined by "+".
  std::string String() const;
  // Returns the display label, e.g. "MP4 + HAP + ProRes".
  std::string Label() const;
  bool empty() const { return !(mp4 || mov || hap || prores); }
  bool operator==(const formatSet&) const = default;
};

// Reads a format text: tokens "mp4", "mov", "hap", "prores" and "both" (mp4 and hap),
// any letter case, split at "+", "," and blanks. Returns nothing when a token is
// unknown or there is none.
std::optional<formatSet> parseFormat(std::string_view text);

// Returns the canonical text of a format text, or "" when it does not read.
std::string normFormat(std::string_view text);

}  // namespace screens
