// Play times: instants with the zone offset they are written in, as RFC 3339 text.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace playlists {

// An instant with the zone offset it is written in (seconds east of UTC).
struct PlayTime {
  std::chrono::system_clock::time_point when;
  int offset = 0;
};

// Returns the instant t in the computer's local zone.
PlayTime localPlayTime(std::chrono::system_clock::time_point t);

// Returns RFC 3339 text with fractional seconds (trailing zeros left out, none for a
// whole second) and the offset, "Z" for UTC: 2026-03-14T15:04:05.25+01:00.
std::string formatPlayTime(const PlayTime& t);

// Reads RFC 3339 text: a fraction of up to 9 digits is optional; nothing when the text
// does not read or lies outside the years the clock can hold.
std::optional<PlayTime> parsePlayTime(std::string_view text);

// Reads n decimal digits at s[i], advancing i; -1 when they are not all digits.
int digits(std::string_view s, size_t& i, size_t n);

// Returns the local calendar date of t as YYYY-MM-DD.
std::string localDate(std::chrono::system_clock::time_point t);

// Returns the calendar date after the local date of t as YYYY-MM-DD.
std::string localNextDate(std::chrono::system_clock::time_point t);

}  // namespace playlists
